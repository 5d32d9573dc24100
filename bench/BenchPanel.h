#pragma once

// What the panel benchmarks share: the control panel over an engine, with the layout's
// strip templates, strips that command the engine, and moves without animation.
#include "engine/EngineRoom.h"
#include "foundation/UserDefaults.h"
#include "panel/ControlPanelHost.h"
#include "panel/ControlStripView.h"
#include "panel/EngineRoomStripEngine.h"
#include "panel/LayoutManager.h"
#include "panel/ManualController.h"
#include "panel/StripTemplates.h"

#include <QWidget>

class BenchPanel final
{
public:
    BenchPanel(EngineRoom &engine, UserDefaults &defaults)
        : host(new ControlPanelHost(&window)), layout(defaults, host), stripEngine(&engine),
          controller(engine, &stripEngine, defaults)
    {
        host->stripContainer()->setMoveMilliseconds(0);
        layout.setStripViewFactory([](const QString &name) { return stripTemplateNamed(name); });
        controller.setStripContainer(host->stripContainer());
        controller.setLayoutManager(&layout);
    }

    QWidget window;
    ControlPanelHost *host;
    LayoutManager layout;
    EngineRoomStripEngine stripEngine;
    ManualController controller;
};
