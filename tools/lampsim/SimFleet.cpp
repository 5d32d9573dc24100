/*
 * Builds lamp states from position and counts alone, so two runs with the same arguments give
 * equal fleets. makeLamps fills one state per index, taking group and location GUIDs from guid and
 * hues from spread. manualAddresses is independent of it and only joins the addresses it is given.
 */
#include "tools/lampsim/SimFleet.h"

using namespace Qt::StringLiterals;

namespace SimFleet {
namespace {

constexpr quint64 UpdatedAt = 1'700'000'000ull * 1'000'000'000ull;
constexpr quint64 FavouritesTag = 1;

// Eight prefix bytes, one kind and seven digits fill the 16-byte GUID field exactly: kind 'g' with
// 1 gives "lampsim-g0000001".
QByteArray guid(char kind, int n)
{
    // Recognisable, fixed GUIDs: "lampsim" then the kind and a number.
    QByteArray bytes = QByteArrayLiteral("lampsim-");
    bytes.append(kind);
    bytes.append(QByteArray::number(n).rightJustified(7, '0'));
    return bytes;
}

// Index 1 of 3 gives 65536 / 3 = 21845. Dividing by count, not count - 1, keeps the last hue from
// wrapping round onto the first.
quint16 spread(int i, int count) { return static_cast<quint16>((65536LL * i / qMax(count, 1)) & 0xffff); }

} // namespace

QList<SimLampState> makeLamps(int count, int multizone, int zonesPerStrip)
{
    QList<SimLampState> lamps;
    // With count 5 and multizone 2 this is 3, so indexes 3 and 4 become strips.
    const int firstStrip = count - qBound(0, multizone, count);
    for (int i = 0; i < count; ++i) {
        SimLampState s;
        const int n = i + 1;
        // The lamp number sits in bytes 4 and 5, high byte first: lamp 300 gets 01 2c.
        s.target = QByteArray::fromHex("d073d5") + QByteArray(1, static_cast<char>(0x50))
            + QByteArray(1, static_cast<char>((n >> 8) & 0xff)) + QByteArray(1, static_cast<char>(n & 0xff))
            + QByteArray(2, '\0');
        const bool strip = i >= firstStrip;
        s.label = strip ? u"Sim Strip %1"_s.arg(i - firstStrip + 1) : u"Sim Lamp %1"_s.arg(n);
        s.power = i % 3 == 2 ? 0 : 65535;
        s.hue = spread(i, count);
        s.saturation = i % 2 ? 32768 : 65535;
        s.brightness = static_cast<quint16>(65535 - 8000 * (i % 4));
        s.kelvin = static_cast<quint16>(2500 + 500 * (i % 8));
        s.product = strip ? 32 : 27; // a second-generation strip, else a colour bulb
        const int group = i % 2;
        s.groupGuid = guid('g', group + 1);
        s.groupLabel = group == 0 ? u"Living Room"_s : u"Bedroom"_s;
        s.groupUpdatedAt = UpdatedAt;
        s.locationGuid = guid('l', 1);
        s.locationLabel = u"Home"_s;
        s.locationUpdatedAt = UpdatedAt;
        s.tagLabels.insert(FavouritesTag, u"Favourites"_s);
        s.tags = i == 0 ? FavouritesTag : 0;
        if (strip)
            for (int z = 0; z < zonesPerStrip; ++z)
                s.zones.append({spread(z, zonesPerStrip), 65535, 49152, 3500});
        lamps.append(s);
    }
    return lamps;
}

QString manualAddresses(const QStringList &addresses) { return addresses.join(u", "_s); }

} // namespace SimFleet
