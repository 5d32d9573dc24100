#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Reading lamp addresses out of text: the user's list of manual addresses, and the
// output of the system's ARP table.
namespace DiscoveryAddresses {

// The pieces of `text` between newlines, carriage returns, tabs, commas and spaces,
// trimmed, that contain a "."; duplicates fall together.
QSet<QString> manualAddressesFromText(const QString &text);

// True for an IPv4 address in the four-part dotted form ("192.168.1.20"), the only form
// a lamp can be sent to: names are not looked up, and shorthands ("192.168.1") would
// name another host than the one meant.
bool isDottedIPv4(const QString &text);

// For every line naming "lifx" (exact case) with a "(" followed later by a ")", the
// text between the first "(" and the first ")". Covers both the macOS and the Linux
// net-tools form: "lifx-bulb.lan (192.168.1.20) at d0:73:d5:... on en0 ...".
QStringList addressesFromArpOutput(const QString &output);

} // namespace DiscoveryAddresses
