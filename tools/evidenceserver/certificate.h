#pragma once
// A self-signed certificate for the loopback server, made when none is given.
#include <QString>

namespace evidenceserver {

// Writes a fresh key (mode 0600) and a certificate for "localhost" and
// 127.0.0.1, valid for a year; the certificate is its own authority, so a
// client trusts the server by trusting this one file. False with the reason.
bool MakeCertificate(const QString& certPath, const QString& keyPath, QString* error);

}  // namespace evidenceserver
