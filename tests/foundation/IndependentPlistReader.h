#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

#include <optional>

// Readers that share no code with ours, for tests that a file we wrote is one other
// programs take: Python's plistlib (either form), and Qt's XML reader for
// well-formedness.
namespace IndependentPlistReader {

// The property list in `bytes` as Python's plistlib reads it, as JSON (text, numbers,
// booleans, arrays and dictionaries only, unless `dataAsBase64` turns data into
// {"$data": base64 text}); empty when plistlib refuses it.
inline std::optional<QJsonDocument> readWithPlistlib(const QByteArray &bytes, bool dataAsBase64 = false)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import base64, json, plistlib, sys\n"
                                 "def data(o):\n"
                                 "    if %1 and isinstance(o, bytes):\n"
                                 "        return {'$data': base64.b64encode(o).decode()}\n"
                                 "    raise TypeError(type(o))\n"
                                 "print(json.dumps(plistlib.loads(sys.stdin.buffer.read()), default=data))")
                      .arg(dataAsBase64 ? QStringLiteral("True") : QStringLiteral("False"))});
    if (!python.waitForStarted(10000))
        return std::nullopt;
    python.write(bytes);
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return std::nullopt;
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(python.readAllStandardOutput(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

// Empty when `bytes` is well-formed XML 1.0; otherwise the reader's complaint.
inline QString xmlError(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString() : QString();
}

} // namespace IndependentPlistReader
