#pragma once

class RBColorWell;
class RBOnOffButton;

// Tints `button` with the colour of `well` and redraws it whenever that colour
// changes. Once the well is gone the button draws as one without a well. Tinting the
// same pair again changes nothing.
void tintOnOffButtonFromWell(RBOnOffButton &button, RBColorWell &well);
