#include "foundation/PlistFile.h"

#include "foundation/PlistBinaryCheck.h"
#include "foundation/PlistNodes.h"
#include "foundation/PlistXmlCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <plist/plist.h>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

PlistReadResult failure(const QString &reason) { return {PlistValue(), reason}; }

// True when the text, after an optional byte-order mark and white space, opens a tag.
bool looksLikeXml(const QByteArray &bytes)
{
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes.at(i) == ' ' || bytes.at(i) == '\t' || bytes.at(i) == '\r' || bytes.at(i) == '\n'))
        ++i;
    return i < bytes.size() && bytes.at(i) == '<';
}

enum class Form { Xml, Binary, XmlOrBinary };

QByteArray serialise(const PlistValue &value, Form form, QString *error)
{
    QString reason;
    bool xmlUnfit = false;
    // Dates keep their milliseconds in binary only, so the form is settled first.
    const auto build = [&](bool binary) {
        return PlistNodes::fromValue(value, binary ? PlistNodes::DateForm::Exact : PlistNodes::DateForm::WholeSeconds,
                                     PlistReadLimits{}.maxDepth, &reason, &xmlUnfit);
    };
    PlistNodes::NodePtr node = build(form == Form::Binary);
    bool binary = form == Form::Binary;
    if (node && xmlUnfit && form != Form::Binary) {
        if (form == Form::Xml) {
            node.reset();
            reason = u"text holds a control character that XML cannot carry"_s;
        } else {
            binary = true;
            node = build(true);
        }
    }
    if (!node) {
        if (error)
            *error = reason;
        return {};
    }
    char *out = nullptr;
    uint32_t length = 0;
    QByteArray bytes;
    if (binary) {
        plist_to_bin(node.get(), &out, &length);
        bytes = QByteArray(out, static_cast<qsizetype>(length));
        plist_to_bin_free(out);
    } else {
        plist_to_xml(node.get(), &out, &length);
        bytes = QByteArray(out, static_cast<qsizetype>(length));
        plist_to_xml_free(out);
    }
    if (bytes.isEmpty() && error)
        *error = u"the property list writer produced nothing"_s;
    return bytes;
}

} // namespace

PlistReadResult PlistFile::parse(const QByteArray &bytes, const PlistReadLimits &limits)
{
    if (bytes.size() > limits.maxBytes || bytes.size() > qsizetype(std::numeric_limits<uint32_t>::max()))
        return failure(u"property list is %1 bytes, more than the %2 allowed"_s.arg(bytes.size()).arg(limits.maxBytes));
    const bool binary = bytes.startsWith("bplist");
    if (!binary && !looksLikeXml(bytes))
        return failure(bytes.isEmpty() ? u"property list is empty"_s
                                       : u"not a property list (neither XML nor binary)"_s);
    const QString refused = binary ? checkBinaryPlist(bytes, limits) : checkXmlPlist(bytes, limits);
    if (!refused.isEmpty())
        return failure(refused);

    plist_t root = nullptr;
    const auto length = static_cast<uint32_t>(bytes.size());
    if (binary)
        plist_from_bin(bytes.constData(), length, &root);
    else
        plist_from_xml(bytes.constData(), length, &root);
    const PlistNodes::NodePtr tree(root);
    if (!tree)
        return failure(binary ? u"malformed binary property list"_s : u"malformed XML property list"_s);
    return PlistNodes::toValue(tree.get(), limits, !binary);
}

PlistReadResult PlistFile::readFile(const QString &path, const PlistReadLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(u"cannot open %1: %2"_s.arg(path, file.errorString()));
    if (file.size() > limits.maxBytes)
        return failure(u"%1 is %2 bytes, more than the %3 allowed"_s.arg(path).arg(file.size()).arg(limits.maxBytes));
    // One byte more than the size, so that a file grown past the bound since is caught.
    const QByteArray bytes = file.read(std::min(file.size(), limits.maxBytes) + 1);
    if (file.error() != QFileDevice::NoError)
        return failure(u"cannot read %1: %2"_s.arg(path, file.errorString()));
    PlistReadResult result = parse(bytes, limits);
    if (!result.ok())
        result.error = path + u": "_s + result.error;
    return result;
}

QByteArray PlistFile::toXml(const PlistValue &value, QString *error) { return serialise(value, Form::Xml, error); }

QByteArray PlistFile::toBinary(const PlistValue &value, QString *error)
{
    return serialise(value, Form::Binary, error);
}

QByteArray PlistFile::toXmlOrBinary(const PlistValue &value, QString *error)
{
    return serialise(value, Form::XmlOrBinary, error);
}

QString PlistFile::checkWritable(const PlistValue &value)
{
    QString reason;
    PlistNodes::fromValue(value, PlistNodes::DateForm::WholeSeconds, PlistReadLimits{}.maxDepth, &reason);
    return reason;
}

bool PlistFile::writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(u"cannot create the folder %1"_s.arg(folder));
    // QSaveFile writes a temporary file in the same folder, flushes it to disk on
    // commit and only then renames it over `path`.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(u"cannot write %1: %2"_s.arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(u"cannot write %1: %2"_s.arg(path, reason));
    }
    if (!file.commit())
        return fail(u"cannot save %1: %2"_s.arg(path, file.errorString()));
    return true;
}
