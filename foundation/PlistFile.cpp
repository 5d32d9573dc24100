/*
 * Reads property lists into values and writes values back out, as XML or binary. Reading goes
 * through a size bound, a look at the first bytes to tell the form, and a structural check, and
 * only then reaches libplist and the conversion to values. Writing builds a libplist tree, renders
 * it and holds the result to the default reading limits. File access is kept apart from both:
 * readFile hands its bytes to parse, and writeFileAtomically takes bytes already rendered.
 */
#include "foundation/PlistFile.h"

#include "foundation/PlistBinaryCheck.h"
#include "foundation/PlistBinaryWriter.h"
#include "foundation/PlistNodes.h"
#include "foundation/PlistXmlCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

PlistReadResult failure(const QString &reason) { return {PlistValue(), reason}; }

// True when the text, after an optional byte-order mark and white space, opens a tag.
bool looksLikeXml(const QByteArray &bytes)
{
    // The bound in the loop and in the result lets empty or all-blank input end as false. This is
    // only a first sorting; checkXmlPlist judges the rest.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes.at(i) == ' ' || bytes.at(i) == '\t' || bytes.at(i) == '\r' || bytes.at(i) == '\n'))
        ++i;
    return i < bytes.size() && bytes.at(i) == '<';
}

enum class Form { Xml, Binary, XmlOrBinary };

// An empty result means failure, with the cause in `reason`, which must not be null.
QByteArray render(plist_t node, bool binary, const PlistReadLimits &limits, QString *reason)
{
    if (binary)
        return PlistBinaryWriter::write(node, limits.maxObjects, reason);
    char *out = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &out, &length);
    // Copies the text, so the library's buffer can be released straight after.
    const QByteArray bytes(out, static_cast<qsizetype>(length));
    plist_to_xml_free(out);
    if (bytes.isEmpty())
        *reason = u"the property list writer produced nothing"_s;
    return bytes;
}

// Whatever is written must be readable again under the default limits, so those bound
// the writing too.
QByteArray serialise(const PlistValue &value, Form form, QString *error)
{
    // A caller that reads with tighter limits of its own may still refuse what is written here.
    const PlistReadLimits limits;
    QString reason;
    bool xmlUnfit = false;
    // Dates keep their milliseconds in binary only, so the form is settled first.
    const auto build = [&](bool binary) {
        return PlistNodes::fromValue(value, binary ? PlistNodes::DateForm::Exact : PlistNodes::DateForm::WholeSeconds,
                                     limits, &reason, &xmlUnfit);
    };
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    // XmlOrBinary starts out as XML and turns to binary for one of two causes below: text XML
    // cannot carry, or XML that comes out too large.
    PlistNodes::NodePtr node = build(form == Form::Binary);
    bool binary = form == Form::Binary;
    if (node && xmlUnfit && form != Form::Binary) {
        if (form == Form::Xml)
            return fail(u"text holds a control character that XML cannot carry"_s);
        binary = true;
        // The tree is built anew rather than reused, because the first one has its dates cut to
        // whole seconds.
        node = build(true);
    }
    if (!node)
        return fail(reason);
    QByteArray bytes = render(node.get(), binary, limits, &reason);
    // The binary form is several times smaller.
    if (!binary && form == Form::XmlOrBinary && bytes.size() > limits.maxBytes) {
        // Lets go of the oversized XML before the second tree is built.
        bytes.clear();
        node = build(true);
        if (!node)
            return fail(reason);
        bytes = render(node.get(), true, limits, &reason);
    }
    if (bytes.isEmpty())
        return fail(reason);
    // Still needed after the retry above: the binary form may be too large as well, and the fixed
    // forms have had no size test yet.
    if (bytes.size() > limits.maxBytes)
        return fail(u"it would take %1 bytes, more than the %2 a property list may take to be read back"_s
                        .arg(bytes.size())
                        .arg(limits.maxBytes));
    return bytes;
}

// Marks a failure to get at a regular file at all, which callers can tell from a file that was
// opened but whose contents were refused.
PlistReadResult unopened(const QString &reason)
{
    PlistReadResult result = failure(reason);
    result.file = PlistReadResult::File::Unopened;
    return result;
}

// What a path that is not a regular file names, as "<path> is ...".
QString kindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return u"a folder, not a file"_s;
    if (S_ISFIFO(mode))
        return u"a named pipe, not a file"_s;
    if (S_ISSOCK(mode))
        return u"a socket, not a file"_s;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return u"a device, not a file"_s;
    return u"not a regular file"_s;
}

} // namespace

PlistReadResult PlistFile::parse(const QByteArray &bytes, const PlistReadLimits &limits)
{
    // The second bound holds even if a caller allows more, because libplist takes a 32-bit length
    // and the cast below would cut a larger one short.
    if (bytes.size() > limits.maxBytes || bytes.size() > qsizetype(std::numeric_limits<uint32_t>::max()))
        return failure(u"property list is %1 bytes, more than the %2 allowed"_s.arg(bytes.size()).arg(limits.maxBytes));
    const bool binary = bytes.startsWith("bplist");
    if (!binary && !looksLikeXml(bytes))
        return failure(bytes.isEmpty() ? u"property list is empty"_s
                                       : u"not a property list (neither XML nor binary)"_s);
    // Must come before the parser, which is given only bytes that passed the check for their form.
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
    // Not blocking: opening a named pipe for reading would otherwise wait for a writer.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // Saved at once, since the file queries below may overwrite errno.
        const int cause = errno;
        const QFileInfo entry(path);
        // Opening follows links, so a dangling link also gives ENOENT. It is reported as Unopened,
        // not Missing, because something does exist at the path.
        if (cause == ENOENT && entry.isSymLink())
            return unopened(u"%1 is a symbolic link to %2, which does not exist"_s.arg(path, entry.symLinkTarget()));
        PlistReadResult result = failure(u"cannot open %1: %2"_s.arg(path, qt_error_string(cause)));
        result.file = cause == ENOENT ? PlistReadResult::File::Missing : PlistReadResult::File::Unopened;
        return result;
    }
    QFile file;
    // On success the QFile owns the descriptor and closes it on every later return; on failure it
    // has not taken it, so it is closed by hand.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return unopened(u"cannot open %1: %2"_s.arg(path, file.errorString()));
    }
    // What was opened, not what the path names now.
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return unopened(u"cannot open %1: %2"_s.arg(path, qt_error_string(errno)));
    // A folder can be opened read-only without an error, so a successful open does not prove there
    // is a file to read.
    if (!S_ISREG(status.st_mode))
        return unopened(u"%1 is %2"_s.arg(path, kindOfFile(status.st_mode)));
    // Refuses by size before anything is read into memory. From here on the failures no longer say
    // Unopened, as the file itself was reached.
    if (status.st_size > limits.maxBytes)
        return failure(
            u"%1 is %2 bytes, more than the %3 allowed"_s.arg(path).arg(status.st_size).arg(limits.maxBytes));
    // One byte more than the size, so that a file grown past the bound since is caught.
    const QByteArray bytes = file.read(std::min(qint64(status.st_size), limits.maxBytes) + 1);
    // A failed read may also return no bytes; without this test it would be reported as an empty
    // property list.
    if (file.error() != QFileDevice::NoError)
        return failure(u"cannot read %1: %2"_s.arg(path, file.errorString()));
    PlistReadResult result = parse(bytes, limits);
    // The reasons from parse() do not name a file, so the path is put in front here.
    if (!result.ok())
        result.error = path + u": "_s + result.error;
    return result;
}

QByteArray PlistFile::toXml(const PlistValue &value, QString *error) { return serialise(value, Form::Xml, error); }

QByteArray PlistFile::toBinary(const PlistValue &value, QString *error)
{
    return serialise(value, Form::Binary, error);
}

// The caller cannot know beforehand which form comes back; parse() tells them apart by their first
// bytes.
QByteArray PlistFile::toXmlOrBinary(const PlistValue &value, QString *error)
{
    return serialise(value, Form::XmlOrBinary, error);
}

// Empty when a tree can be built from `value`. The tree is dropped unrendered, so the size test on
// finished bytes in serialise() is not covered.
QString PlistFile::checkWritable(const PlistValue &value)
{
    QString reason;
    PlistNodes::fromValue(value, PlistNodes::DateForm::WholeSeconds, PlistReadLimits{}, &reason);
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
    // Succeeds too when the folder is already there.
    if (!QDir().mkpath(folder))
        return fail(u"cannot create the folder %1"_s.arg(folder));
    // QSaveFile writes a temporary file in the same folder, flushes it to disk on
    // commit and only then renames it over `path`.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(u"cannot write %1: %2"_s.arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelling, which sets an error text of its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(u"cannot write %1: %2"_s.arg(path, reason));
    }
    // Until this succeeds, a file already at `path` keeps its old contents; a return before it
    // discards the temporary file.
    if (!file.commit())
        return fail(u"cannot save %1: %2"_s.arg(path, file.errorString()));
    return true;
}
