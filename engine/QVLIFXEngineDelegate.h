#pragma once

// The one receiver of the engine's change notifications. All calls arrive on the main
// thread, except engineIsSsearching(), which also comes from the heartbeat thread (when
// it starts) and from the ARP scan's thread; an implementation must cope with that.
class QVLIFXEngineDelegate
{
public:
    virtual ~QVLIFXEngineDelegate() = default;

    // A lamp's label changed, or a known lamp reported its tags.
    virtual void newLampsAdded() = 0;
    // A lamp without zones reported a changed state; a lamp's group or location changed;
    // a group became known.
    virtual void lampStatesChanged() = 0;
    // A known zone reported changed values.
    virtual void lampZoneStatesChanged() = 0;
    // A zone not recorded before reported.
    virtual void newZoneAdded() = 0;
    // Searching started (heartbeat start, ARP scan start) or a lamp answered discovery.
    virtual void engineIsSsearching(bool searching) = 0;
};
