/*
 * Checks a file on disk against a detached signature and a base64 public key. The key and the
 * signature are tested for form before the file is opened, so a setup mistake gets its own
 * message. A failure returns its reason, and only a match returns the empty string.
 */
#include "update/UpdateSignature.h"

#include <QFile>

#include <sodium.h>

using namespace Qt::StringLiterals;

QString UpdateSignature::publicKeyKey()
{
    return u"updateSigningKey"_s;
}

QString UpdateSignature::builtInPublicKey()
{
    return QStringLiteral(GLOWMERE_UPDATE_SIGNING_KEY);
}

QString UpdateSignature::verifyFile(const QString &path, const QByteArray &signature, const QString &publicKeyBase64)
{
    static_assert(signatureBytes == crypto_sign_BYTES);
    // sodium_init() returns 1 when the library is already started, so only a negative result is a
    // failure.
    if (sodium_init() < 0)
        return u"the signature library could not start"_s;
    const auto decoded = QByteArray::fromBase64Encoding(publicKeyBase64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Empty text decodes to zero bytes without an error, so this test comes first to tell a
    // missing key from a malformed one.
    if (publicKeyBase64.trimmed().isEmpty())
        return u"no signing key is set (\"%1\")"_s.arg(publicKeyKey());
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return u"the signing key \"%1\" is not a base64 Ed25519 public key"_s.arg(publicKeyKey());
    if (signature.size() != signatureBytes)
        return u"the signature is %1 bytes, not %2"_s.arg(signature.size()).arg(signatureBytes);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return u"the file cannot be read: %1"_s.arg(file.errorString());
    // Mapped rather than read, so that a large file costs no copy.
    qint64 size = file.size();
    const uchar *bytes = size > 0 ? file.map(0, size) : nullptr;
    QByteArray read;
    // Reached for an empty file and when mapping fails. With no content, `read` holds one zero
    // byte and `size` is 0, so the added byte is not verified.
    if (!bytes) {
        read = file.readAll();
        read.append('\0'); // a valid pointer even for an empty file
        bytes = reinterpret_cast<const uchar *>(read.constData());
        size = read.size() - 1;
    }
    const int result = crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                                   bytes, static_cast<unsigned long long>(size),
                                                   reinterpret_cast<const unsigned char *>(decoded.decoded.constData()));
    return result == 0 ? QString() : u"the signature does not match the file"_s;
}
