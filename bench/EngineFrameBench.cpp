// Frame build and parse: datagrams per second for building LIGHT_SETCOLOR and for
// parsing LIGHT_STATE the way the receive path reads it.
#include "engine/LabelField.h"
#include "engine/LifxFrame.h"
#include "engine/LifxMessage.h"
#include "engine/LifxUnits.h"

#include <benchmark/benchmark.h>

namespace {

// Six address bytes, padded with two zeros to the 8-byte target.
const QByteArray mac = QByteArray::fromHex("d073d5123456" "0000");

void BuildSetColour(benchmark::State &state)
{
    // The hue climbs to 65000 and starts again at 0, so consecutive datagrams differ and the
    // conversion is not given a constant input.
    double hue = 0;
    for (auto _ : state) {
        const auto wire = LifxUnits::wireColourFromApp(hue, 30, 200, 3500, 0.4);
        QByteArray datagram = LifxFrame::setColour(mac, wire);
        benchmark::DoNotOptimize(datagram.data());
        hue = hue < 65000 ? hue + 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BuildSetColour);

QByteArray lightStateDatagram()
{
    // The fields sit where ParseLightState reads them: colour words from 0, power at 10, a 32-byte
    // label at 12. Power stays 0, and 25 zero bytes after the 7 letters of "Kitchen" fill the
    // label.
    QByteArray payload(52, '\0');
    payload[0] = 0x10;
    payload[5] = static_cast<char>(0xff);
    payload.replace(12, 7, "Kitchen");
    QByteArray datagram = LifxFrame::frame(LifxMessage::LightState, 36 + 52, false, false, mac);
    // The 36-byte header and the 52-byte payload make 88 bytes; the payload goes in straight after
    // the header.
    datagram.replace(36, 52, payload);
    return datagram;
}

void ParseLightState(benchmark::State &state)
{
    const QByteArray datagram = lightStateDatagram();
    for (auto _ : state) {
        const auto header = LifxFrame::readHeader(datagram);
        const QByteArray &p = header->payload;
        const auto colour = LifxUnits::appColourFromWire(LifxFrame::u16(p, 0), LifxFrame::u16(p, 2),
                                                         LifxFrame::u16(p, 4), LifxFrame::u16(p, 6));
        const bool on = LifxUnits::powerIsOn(LifxFrame::u16(p, 10));
        const auto label = LabelField::stringFromData(p.mid(12, 32));
        const QString id = LifxFrame::idFromMac(header->target);
        // Without these calls the optimiser could drop decoding whose results are not used.
        benchmark::DoNotOptimize(colour);
        benchmark::DoNotOptimize(on);
        benchmark::DoNotOptimize(label);
        benchmark::DoNotOptimize(id);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParseLightState);

} // namespace

BENCHMARK_MAIN();
