#pragma once

#include <QByteArray>
#include <QString>

// The check a downloaded update must pass before it is opened: a detached Ed25519
// signature (the 64 bytes published beside the file as "<file>.sig") over the whole
// file, verified against the maker's public key held in the "updateSigningKey" setting
// (32 bytes, base64).
namespace UpdateSignature {

QString publicKeyKey();
// The key a packager built in ("" when none); registered as the setting's default.
QString builtInPublicKey();

constexpr qsizetype signatureBytes = 64;

// Empty when the file passes; otherwise the reason it does not.
QString verifyFile(const QString &path, const QByteArray &signature, const QString &publicKeyBase64);

} // namespace UpdateSignature
