#pragma once

#include "engine/QVLIFXEngineDelegate.h"

#include <QString>

#include <mutex>

// Prints every delegate call as one line on standard output: the call, then the thread
// it came on ("main", or the engine thread's name).
class ProbeDelegate final : public QVLIFXEngineDelegate
{
public:
    void newLampsAdded() override;
    void lampStatesChanged() override;
    void lampZoneStatesChanged() override;
    void newZoneAdded() override;
    void engineIsSsearching(bool searching) override;

private:
    void print(const QString &call);
    std::mutex m_mutex;
};
