#pragma once

class ManualController;
class PopoverSet;
class QMenuBar;

// Fills the six naming and editing pop-overs with their fields and buttons and hands
// them to the controller, and adds the menu from which groups, locations and tags are
// made, edited and deleted.
void wireGroupEditing(ManualController &controller, PopoverSet &popovers, QMenuBar *menuBar);
