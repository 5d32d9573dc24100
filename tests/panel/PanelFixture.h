/*
 * Sets up a control panel whose engine talks to simulated lamps, for tests to drive. Lamp states
 * travel from the simulator through the engine to the controller's strips once a test makes the
 * controller the engine's delegate; strip commands go to a recording engine and end in `log`. A
 * test usually adds lamps and waits for the registry, picks the categories, then builds.
 * `expected` mirrors the simulator's lamps and is what the wait compares the registry with.
 */
#pragma once

// The control panel over a real engine and simulated lamps on loopback. The strips
// command a recording engine, so that what the panel sends is seen apart from the
// engine's own polling.
#include "engine/EngineRoom.h"
#include "foundation/UserDefaults.h"
#include "panel/ControlPanelHost.h"
#include "panel/ControlStripView.h"
#include "panel/LampControlStrip.h"
#include "panel/LayoutManager.h"
#include "panel/ManualController.h"
#include "panel/StripTemplates.h"
#include "tests/panel/StripFixture.h"
#include "tools/lampsim/LampSimulator.h"
#include "tools/lampsim/SimFleet.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace PanelTest {

using namespace Qt::StringLiterals;

class PanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(sim.start());
        defaults = std::make_unique<UserDefaults>(dir.filePath(u"defaults.plist"_s));
        defaults->setValue(u"heartbeatSpeed"_s, 10.0);
        EngineRoom::Options options;
        // Points the engine's broadcasts at the simulator, so discovery finds the simulated lamps.
        options.broadcastAddress = sim.hubAddress();
        options.groupEmbargo = std::chrono::milliseconds(0);
        engine = std::make_unique<EngineRoom>(*defaults, options);

        window = std::make_unique<QWidget>();
        host = new ControlPanelHost(window.get());
        // With no move time the strips take their places at once, and tests need not wait for an
        // animation.
        host->stripContainer()->setMoveMilliseconds(0);
        layout = std::make_unique<LayoutManager>(*defaults, host);
        layout->setStripViewFactory([](const QString &name) { return stripTemplateNamed(name); });
        controller = std::make_unique<ManualController>(*engine, panelStripEngine(), *defaults);
        controller->setStripContainer(host->stripContainer());
        controller->setLayoutManager(layout.get());
        for (int category = 0; category < ManualController::CategoryCount; ++category) {
            // The buttons and the host are children of the window, which deletes them; the
            // pointers kept here own nothing.
            buttons[static_cast<size_t>(category)] = new QPushButton(window.get());
            controller->setNavigationButton(static_cast<ManualController::Category>(category),
                                            buttons[static_cast<size_t>(category)]);
        }
    }

    // What the strips command: the recording engine, unless a test wants the lamps to
    // hear them.
    virtual WeakDelegate<StripEngine> panelStripEngine() { return &stripEngine; }

    void TearDown() override
    {
        // The delegate is cleared first, because tests may have set it to the controller and the
        // engine outlives that. The controller then goes while the layout, the window and the
        // engine it uses still exist.
        engine->setDelegate(nullptr);
        engine->stopHeartbeat();
        controller.reset();
    }

    // Changes only the toggles; the tests call setUp() or a refresh afterwards to get matching
    // strips.
    void showOnly(std::initializer_list<ManualController::Category> categories)
    {
        for (QPushButton *button : buttons)
            button->setChecked(false);
        for (ManualController::Category category : categories)
            buttons[static_cast<size_t>(category)]->setChecked(true);
    }

    // Adds `lamps` to the simulator and waits until the engine knows every lamp of the
    // simulator with its label (and the multizone ones with their zones).
    bool addLampsAndWait(const QList<SimLampState> &lamps)
    {
        // Stops at the first lamp the simulator refuses; those added before it stay in both the
        // simulator and `expected`.
        for (const SimLampState &lamp : lamps) {
            if (sim.addLamp(lamp) < 0)
                return false;
            expected.append(lamp);
        }
        engine->startHeartbeat();
        return QTest::qWaitFor([this] { return registryComplete(); }, 15000);
    }

    bool registryComplete() const
    {
        const PlistArray known = engine->registrySnapshot();
        // The counts must be equal, so calls add up: after 4 lamps and then 10 more, 14 records
        // are required.
        if (known.size() != expected.size())
            return false;
        for (qsizetype i = 0; i < known.size(); ++i) {
            const PlistDict lamp = known.at(i).toDict();
            if (lamp.string(u"label"_s).isEmpty() || !lamp.contains(u"brightness"_s))
                return false;
        }
        for (const SimLampState &lamp : expected) {
            const auto record = engine->lampWithID(EngineRoom::getIDFromMAC(lamp.target));
            // A multizone lamp counts as known only when all its zones have arrived; a plain lamp
            // needs just its record.
            if (!record || (!lamp.zones.isEmpty() && record->array(u"zones"_s).size() != lamp.zones.size()))
                return false;
        }
        const auto groups = engine->groupsArray();
        // One group is enough here, so a test that needs more has to wait for them itself.
        return groups && groups->size() >= 1;
    }

    // The identifiers of the strips on show, in display order.
    QStringList shownIDs() const
    {
        QStringList ids;
        for (const LampControlStrip *strip : controller->collection())
            ids.append(strip->getID());
        return ids;
    }

    QStringList stripLabels() const
    {
        QStringList labels;
        for (const LampControlStrip *strip : controller->collection())
            labels.append(strip->objectForKey(RecordKeys::labelKey).toString());
        return labels;
    }

    // Members are destroyed in reverse order, so the engine goes before the settings it was given
    // by reference, and the recording engine before the log it writes to.
    QTemporaryDir dir;
    LampSimulator sim;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<EngineRoom> engine;
    StripTest::CallLog log;
    StripTest::RecordingEngine stripEngine{log};
    std::unique_ptr<QWidget> window;
    ControlPanelHost *host = nullptr;
    std::unique_ptr<LayoutManager> layout;
    std::unique_ptr<ManualController> controller;
    std::array<QPushButton *, ManualController::CategoryCount> buttons{};
    QList<SimLampState> expected;
};

} // namespace PanelTest
