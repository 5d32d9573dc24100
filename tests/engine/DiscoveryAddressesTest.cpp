/*
 * Checks two pure text parsers against small tables: one turns what a user typed into a set of
 * addresses, the other picks addresses out of the output of arp.
 */
#include "engine/DiscoveryAddresses.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DiscoveryAddresses, ManualAddressesSplitTrimAndFallTogether)
{
    const struct {
        QString text;
        QSet<QString> expected;
    } cases[] = {
        {u"10.0.0.5, 10.0.0.6\n10.0.0.5\tlamp"_s, {u"10.0.0.5"_s, u"10.0.0.6"_s}},
        {u""_s, {}},
        {u"\r\n ,\t"_s, {}},
        {u"host.local,,192.168.1.9\r"_s, {u"host.local"_s, u"192.168.1.9"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DiscoveryAddresses::manualAddressesFromText(c.text), c.expected) << c.text.toStdString();
}

// The lower-case name may stand anywhere in the line, even in the interface, which is why .24 is
// taken. The upper-case line is not. A matching line also needs an address between an opening and
// a closing bracket, in that order, so .23 and the line without brackets give nothing.
TEST(DiscoveryAddresses, ArpLinesNamingLifxInBothSystemsForms)
{
    const QString output = u"lifx-bulb.lan (192.168.1.20) at d0:73:d5:1:2:3 on en0 ifscope [ethernet]\n"
                           "router.lan (192.168.1.1) at 0:11:22:33:44:55 on en0 ifscope [ethernet]\n"
                           "LIFX-upper (192.168.1.21) at d0:73:d5:1:2:4 on en0\n"
                           "lifx-strip (192.168.1.22) at d0:73:d5:00:00:05 [ether] on eth0\n"
                           "lifx-odd )192.168.1.23( at nowhere\n"
                           "lifx-none at d0:73:d5:00:00:06\n"
                           "? (192.168.1.24) at d0:73:d5:00:00:07 [ether] on lifx0"_s;
    EXPECT_EQ(DiscoveryAddresses::addressesFromArpOutput(output),
              (QStringList{u"192.168.1.20"_s, u"192.168.1.22"_s, u"192.168.1.24"_s}));
}

} // namespace
