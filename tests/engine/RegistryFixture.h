#pragma once

#include "engine/EngineRoom.h"
#include "engine/LifxFrame.h"
#include "engine/LifxMessage.h"
#include "foundation/UserDefaults.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtEndian>

// An engine whose replies come through its real receive path, with the queue held so
// that the test sees what would be sent. Lamps are 127.0.0.(60 + n) with targets
// d0 73 d5 00 00 n 00 00.
class RegistryFixture : public ::testing::Test
{
protected:
    explicit RegistryFixture(std::chrono::milliseconds embargo = std::chrono::milliseconds(15000))
        : defaults(dir.filePath(QStringLiteral("defaults.plist")))
    {
        restart(embargo);
    }

    static EngineRoom::Options heldQueue(std::chrono::milliseconds embargo = std::chrono::milliseconds(15000))
    {
        EngineRoom::Options options;
        options.startQueue = false;
        options.broadcastAddress = QStringLiteral("127.0.0.255");
        options.groupEmbargo = embargo;
        return options;
    }

    // A new engine with an empty registry.
    void restart(std::chrono::milliseconds embargo = std::chrono::milliseconds(15000))
    {
        engine.reset();
        engine = std::make_unique<EngineRoom>(defaults, heldQueue(embargo));
        engine->setDelegate(&delegate);
        delegate.clear();
    }

    static QByteArray target(int n)
    {
        QByteArray t = QByteArray::fromHex("d073d5000000" "0000");
        t[5] = static_cast<char>(n);
        return t;
    }
    static QString lampID(int n) { return LifxFrame::idFromMac(target(n)); }

    void receive(int lamp, quint16 type, const QByteArray &payload)
    {
        engine->udpSocketDidReceiveDataFromAddress(replyDatagram(type, target(lamp), payload),
                                                   QHostAddress(QStringLiteral("127.0.0.%1").arg(60 + lamp)), 56700);
    }

    // Makes lamp n known, as its service reply would, and forgets the calls that made.
    PlistDict discover(int n)
    {
        QByteArray payload(5, '\0');
        payload[0] = 1;
        qToLittleEndian<quint32>(56700, payload.data() + 1);
        receive(n, LifxMessage::DeviceStateService, payload);
        delegate.clear();
        return *engine->getRespondingLampWithID(lampID(n));
    }

    // A DEVICE_STATEGROUP / DEVICE_STATELOCATION payload.
    static QByteArray membershipPayload(const QByteArray &guid, const QByteArray &label, quint64 updatedAt)
    {
        QByteArray p = guid + label + QByteArray(32 - label.size(), '\0') + QByteArray(8, '\0');
        qToLittleEndian(updatedAt, p.data() + 48);
        return p;
    }

    // A DEVICE_STATETAGLABELS payload.
    static QByteArray tagLabelsPayload(quint64 mask, const QByteArray &label)
    {
        QByteArray p(8, '\0');
        qToLittleEndian(mask, p.data());
        return p + label + QByteArray(32 - label.size(), '\0');
    }

    QTemporaryDir dir;
    UserDefaults defaults;
    RecordingDelegate delegate;
    std::unique_ptr<EngineRoom> engine;
};
