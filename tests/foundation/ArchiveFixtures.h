#pragma once

// Builders of keyed archives for tests, made node by node with libplist so that a test
// can lay out an archive as the desktop platform's archiver does, or break one.
#include <QByteArray>

#include <plist/plist.h>

#include <initializer_list>
#include <utility>

namespace ArchiveFixtures {

inline plist_t uid(uint64_t value) { return plist_new_uid(value); }
inline plist_t text(const char *value) { return plist_new_string(value); }
inline plist_t real(double value) { return plist_new_real(value); }
inline plist_t integer(uint64_t value) { return plist_new_uint(value); }

inline plist_t dict(std::initializer_list<std::pair<const char *, plist_t>> entries)
{
    plist_t node = plist_new_dict();
    for (const auto &[key, value] : entries)
        plist_dict_set_item(node, key, value);
    return node;
}

inline plist_t array(std::initializer_list<plist_t> items)
{
    plist_t node = plist_new_array();
    for (plist_t item : items)
        plist_array_append_item(node, item);
    return node;
}

// The binary property list of `top`, which is freed.
inline QByteArray binary(plist_t top)
{
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(top, &bytes, &length);
    QByteArray data(bytes, static_cast<qsizetype>(length));
    plist_to_bin_free(bytes);
    plist_free(top);
    return data;
}

// A keyed archive around `objects` (index 0 should be "$null") with the given root UID.
inline QByteArray keyedArchive(plist_t objects, uint64_t rootUid = 1, const char *archiver = "NSKeyedArchiver",
                               uint64_t version = 100000)
{
    return binary(dict({{"$version", integer(version)},
                        {"$archiver", text(archiver)},
                        {"$top", dict({{"root", uid(rootUid)}})},
                        {"$objects", objects}}));
}

inline plist_t dictionaryClass(const char *name = "NSMutableDictionary")
{
    return dict({{"$classes", array({text(name), text("NSDictionary"), text("NSObject")})},
                 {"$classname", text(name)}});
}

// The archive of {"hue", "saturation", "brightness", "kelvin"} laid out as the
// platform's archiver lays it out: a mutable dictionary, its class last, the colour
// values given as doubles (8-byte reals unless a float holds them exactly).
inline QByteArray platformColourArchive(double hue, double saturation, double brightness, uint64_t kelvin)
{
    return keyedArchive(array({text("$null"),
                               dict({{"NS.keys", array({uid(2), uid(3), uid(4), uid(5)})},
                                     {"NS.objects", array({uid(6), uid(7), uid(8), uid(9)})},
                                     {"$class", uid(10)}}),
                               text("brightness"), text("hue"), text("kelvin"), text("saturation"),
                               real(brightness), real(hue), integer(kelvin), real(saturation),
                               dictionaryClass()}));
}

// A binary property list whose only object is an array that holds itself.
inline QByteArray selfContainingPropertyList()
{
    QByteArray data("bplist00");
    data.append('\xa1').append('\x00'); // object 0: an array of one element, object 0
    data.append('\x08');                // offset table: object 0 at offset 8
    QByteArray trailer(32, '\0');
    trailer[6] = 1;  // offset size
    trailer[7] = 1;  // object reference size
    trailer[15] = 1; // one object
    trailer[23] = 0; // top object 0
    trailer[31] = 10; // offset table at 10
    return data + trailer;
}

} // namespace ArchiveFixtures
