/*
 * Runs one upgrade check for a product, from the schedule to a complete set of new files in
 * "Upgrade/". RunUpgrade reads the product's registry settings, builds a source from
 * SourceLocation and the HTTP and CA settings, and fetches "MANIFEST.INI" into a temporary file
 * and "MANIFEST.SIG" into memory. It trusts nothing in the manifest until checkSignature has
 * verified its exact bytes against TrustedReleaseKey. From the manifest's component sections it
 * collects the files of every component newer than the installed one, and fetches each through
 * fetchFile into a ".part" file that must match the listed size and SHA-256 before it takes its
 * real name. It then writes "UPGRADE.INI" and recounts the folder; each failure after the folder
 * is emptied empties it again.
 */
#include "client.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sodium.h>

#include "platform/inifile.h"
#include "platform/registry.h"
#include "source.h"
#include "upgrade/schedule.h"

namespace zandor {
namespace {

using orvan::IniFile;
using orvan::Registry;

// Byte caps passed to the source as fetch limits: 1 << 20 is 1048576 bytes for the manifest and
// 1024 for its one-line signature; larger data stops as TooLarge.
constexpr qint64 kManifestLimit = 1 << 20;
constexpr qint64 kSignatureLimit = 1024;

QString productKey(const QString& product) { return QStringLiteral("Software\\REPOLTGRADE\\") + product; }

// One file as the manifest's [Files] section describes it; size stays -1 until parsed, and sha256
// is lowered so it compares equal to QByteArray::toHex output.
struct Offered {
  QString name;
  qint64 size = -1;
  QByteArray sha256;  // hex, lower case
};

// Maps a source outcome to a Result code; notFound differs by caller: a missing manifest is
// Unreachable, a missing signature Unsigned, a missing listed file CountMismatch. The return after
// the switch covers a value outside the enumerators.
int fromFetch(Fetch f, int notFound) {
  switch (f) {
    case Fetch::Ok: return 0;
    case Fetch::NotFound: return notFound;
    case Fetch::Unreachable: return Unreachable;
    case Fetch::Interrupted: return BrokenOff;
    case Fetch::TooLarge: return Overflow;
    case Fetch::WriteFailed: return BrokenOff;
    case Fetch::Certificate: return CertificateFailed;
    case Fetch::Refused: return SourceRefused;
  }
  return BrokenOff;
}

// The installer places files by their bare names; a name that could reach
// outside the upgrade folder, or that the installer skips, marks a bad manifest.
bool plainName(const QString& n) {
  // Every name check is exact or case-insensitive, so "a..b" is refused for its "..", and
  // "upgrade.ini" is refused like "UPGRADE.INI". RunUpgrade also applies this to the product code,
  // which becomes a folder name at the source.
  return !n.isEmpty() && !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\')) &&
         !n.contains(QLatin1String("..")) && n != QLatin1String(".") &&
         n.compare(QLatin1String("UPGRADE.INI"), Qt::CaseInsensitive) != 0 &&
         n.compare(QLatin1String("MANIFEST.INI"), Qt::CaseInsensitive) != 0;
}

// Empties the upgrade folder, so that the installer never finds a partial
// or stale set.
void clearFolder(const QString& dir) {
  QDir d(dir);
  // Hidden and system entries are included; a symbolic link to a folder is removed as a link,
  // never followed into its target.
  for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (fi.isDir() && !fi.isSymLink())
      QDir(fi.absoluteFilePath()).removeRecursively();
    else
      QFile::remove(fi.absoluteFilePath());
  }
}

// The expected size is the fetch limit, so a longer file stops as Overflow and a shorter one fails
// the size check as Damaged; a hash mismatch is Tampered. A failed file leaves its ".part" behind
// for the caller's clearFolder.
int fetchFile(UpgradeSource& src, const QString& product, const Offered& f, const QString& dir) {
  const QString part = dir + f.name + QStringLiteral(".part");
  QFile out(part);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return BrokenOff;
  // Truncate on open above means a ".part" left from an earlier attempt never adds to the count.
  const int rc = fromFetch(src.fetch(product, f.name, out, f.size), CountMismatch);
  out.close();
  if (rc != 0) return rc;
  if (!out.open(QIODevice::ReadOnly)) return BrokenOff;
  QCryptographicHash h(QCryptographicHash::Sha256);
  // The file was just reopened, so hashing starts at its first byte.
  h.addData(&out);
  const qint64 got = out.size();
  out.close();
  if (got != f.size) return Damaged;
  if (h.result().toHex() != f.sha256) return Tampered;
  // QFile::rename does not replace an existing file, so any old file of the final name goes first.
  QFile::remove(dir + f.name);
  return QFile::rename(part, dir + f.name) ? 0 : BrokenOff;
}

// "MANIFEST.SIG": the Ed25519 signature of the manifest's exact bytes, in
// base64 on one line.
int checkSignature(const QByteArray& manifest, const QByteArray& signatureText) {
  // Whatever the base64 text decodes to must be exactly crypto_sign_BYTES (64) long, and the key
  // crypto_sign_PUBLICKEYBYTES (32); anything else, or a libsodium that fails to start, is
  // BadSignature before any verify.
  const QByteArray signature = QByteArray::fromBase64(signatureText.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  const QByteArray key = TrustedReleaseKey();
  if (signature.size() != crypto_sign_BYTES || key.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0)
    return BadSignature;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                     reinterpret_cast<const unsigned char*>(manifest.constData()),
                                     quint64(manifest.size()),
                                     reinterpret_cast<const unsigned char*>(key.constData())) == 0
             ? 0
             : BadSignature;
}

}  // namespace

// The environment value wins only when non-blank after trimming; either text is read as hex, and a
// result that is not 32 bytes is refused in checkSignature.
QByteArray TrustedReleaseKey() {
  const QByteArray injected = qgetenv("ORVAN_UPGRADE_PUBLIC_KEY").trimmed();
  return QByteArray::fromHex(injected.isEmpty() ? QByteArray(ZANDOR_RELEASE_KEY) : injected);
}

// Surrounding spaces are trimmed; a missing or blank "Source" falls back to a fixed folder under
// the user's generic data location.
QString SourceLocation(const QString& product) {
  const auto configured = Registry::user().readString(productKey(product), QStringLiteral("Source"));
  if (configured && !configured->trimmed().isEmpty()) return configured->trimmed();
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Orvan/UpgradeServer");
}

// The product code is trimmed and upper-cased, so " fb " is looked up and fetched as "FB".
int RunUpgrade(const Request& r) {
  const QString product = r.product.trimmed().toUpper();
  if (product.isEmpty() || !plainName(product)) return UserRefused;
  Registry reg = Registry::user();
  const QString key = productKey(product);
  // A value missing from the registry reads as an empty string, so every setting below has a
  // defined value.
  const auto text = [&](const char* name) {
    return reg.readString(key, QString::fromLatin1(name)).value_or(QString());
  };
  if (!r.ignoreSchedule) {
    const auto schedule = orvan::UpgradeSchedule::parse(text("Interval1"), text("Interval2"));
    if (!orvan::UpgradeDue(schedule, text("UpdateDt"), text("CheckDt"), r.today)) return NothingNow;
    // The installer could not put today's files in place; starting over at
    // every start of the program would only repeat that until tomorrow.
    if (text("FailDt").trimmed() == r.today.toString(QStringLiteral("yyyyMMdd"))) return NothingNow;
  }

  SourcePolicy policy;
  // Only the exact text "1" enables plain HTTP; "yes" or "true" leave it off.
  policy.allowHttp = text("AllowHttp").trimmed() == QLatin1String("1");
  policy.caFile = text("CAFile").trimmed();
  auto source = MakeSource(SourceLocation(product), policy);
  // A null source means the location's scheme is not allowed by the policy.
  if (!source) return SourceRefused;
  // Nothing of the manifest counts before its signature is proven.
  QTemporaryFile manifestFile;
  // The temporary file is removed when manifestFile goes out of scope at the end of this call.
  if (!manifestFile.open()) return BrokenOff;
  if (int rc = fromFetch(source->fetch(product, QStringLiteral("MANIFEST.INI"), manifestFile, kManifestLimit),
                         Unreachable))
    return rc;
  QBuffer signature;
  signature.open(QIODevice::WriteOnly);
  if (int rc = fromFetch(source->fetch(product, QStringLiteral("MANIFEST.SIG"), signature, kSignatureLimit), Unsigned))
    return rc == Overflow ? BadSignature : rc;
  // The fetch left the position at the end; without seeking back readAll would return nothing to
  // verify.
  manifestFile.seek(0);
  if (int rc = checkSignature(manifestFile.readAll(), signature.data())) return rc;
  // Closed so the written bytes are on disk before IniFile reads the file by name.
  manifestFile.close();
  const IniFile manifest(manifestFile.fileName());

  // An empty LoginIDs list admits everyone; otherwise matching is trimmed and case-insensitive,
  // e.g. "ab, CD" admits login "cd", and a blank login ID never matches.
  const QString allowed = manifest.readString(QStringLiteral("Upgrade"), QStringLiteral("LoginIDs")).trimmed();
  if (!allowed.isEmpty()) {
    bool listed = false;
    for (const QString& id : allowed.split(QLatin1Char(','), Qt::SkipEmptyParts))
      if (id.trimmed().compare(r.loginId.trimmed(), Qt::CaseInsensitive) == 0 && !r.loginId.trimmed().isEmpty())
        listed = true;
    if (!listed) return UserRefused;
  }

  // Every component the source offers in a newer version than installed
  // brings its files; a component unknown here counts as not installed.
  QStringList names;
  QStringList newer;
  // Every section except "Upgrade" and "Files" is a component with its own "Ver" and "Files"
  // values.
  for (const QString& section : manifest.sections()) {
    if (section.compare(QLatin1String("Upgrade"), Qt::CaseInsensitive) == 0 ||
        section.compare(QLatin1String("Files"), Qt::CaseInsensitive) == 0)
      continue;
    const QString offered = manifest.readString(section, QStringLiteral("Ver"));
    // Installed versions sit in a subkey named after the component; a missing one reads as empty.
    const QString installed = reg.readString(key + QLatin1Char('\\') + section, QStringLiteral("Ver")).value_or(QString());
    if (orvan::CompareVersions(offered, installed) <= 0) continue;
    // Kept as "name=version" and split again when "UPGRADE.INI" is written.
    newer << section + QLatin1Char('=') + offered;
    for (const QString& n : manifest.readString(section, QStringLiteral("Files")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      const QString t = n.trimmed();
      // Components sharing a file fetch it once; the first spelling of the name is kept.
      if (!names.contains(t, Qt::CaseInsensitive)) names << t;
    }
  }
  // Today's look counts as done only when it came to an end: a download that
  // broke off is tried again at the next start, not at the next scheduled day.
  const auto looked = [&] { reg.writeString(key, QStringLiteral("CheckDt"), r.today.toString(QStringLiteral("yyyyMMdd"))); };
  // Nothing newer is a completed look, so CheckDt is written and the schedule counts today as
  // done.
  if (newer.isEmpty()) {
    looked();
    return NothingNow;
  }

  std::vector<Offered> files;
  for (const QString& n : names) {
    // All names are checked before anything is downloaded or the folder cleared.
    if (!plainName(n)) return Damaged;
    // Each entry is "size,sha256", e.g. "2048, AB…" gives size 2048 and the lowered hash; a name
    // missing from [Files] yields empty fields and fails the parse below.
    const QStringList spec = manifest.readString(QStringLiteral("Files"), n).split(QLatin1Char(','));
    bool ok = false;
    Offered f{n, spec.value(0).trimmed().toLongLong(&ok), spec.value(1).trimmed().toLower().toLatin1()};
    if (!ok || f.size < 0 || f.sha256.size() != 64) return CountMismatch;
    files.push_back(f);
  }
  // Newer components that list no files give nothing to install.
  if (files.empty()) return CountMismatch;

  // applicationDir must end in "/" for this concatenation to land inside it.
  const QString dir = r.applicationDir + QStringLiteral("Upgrade/");
  if (!QDir().mkpath(dir)) return NoInfoFile;
  // Cleared before the first download so no file from an earlier run mixes into this set.
  clearFolder(dir);
  for (const Offered& f : files) {
    // The first failing file stops the run, and the folder is emptied so the installer sees no
    // partial set.
    if (int rc = fetchFile(*source, product, f, dir)) {
      clearFolder(dir);
      return rc;
    }
  }

  IniFile info(dir + QStringLiteral("UPGRADE.INI"));
  // The && chain stops writing at the first failed write and leaves written false.
  bool written = info.writeString(QStringLiteral("UPGRADE"), QStringLiteral("Product"), product) &&
                 info.writeString(QStringLiteral("UPGRADE"), QStringLiteral("LoginID"), r.loginId) &&
                 info.writeString(QStringLiteral("UPGRADE"), QStringLiteral("Date"), r.today.toString(QStringLiteral("yyyyMMdd"))) &&
                 info.writeInteger(QStringLiteral("UPGRADE"), QStringLiteral("FileCount"), int(files.size()));
  for (const QString& c : newer)
    written = written && info.writeString(QStringLiteral("Components"), c.section(QLatin1Char('='), 0, 0), c.section(QLatin1Char('='), 1));
  // File keys are numbered from 1, matching FileCount.
  for (size_t i = 0; i < files.size(); ++i)
    written = written && info.writeString(QStringLiteral("Files"), QString::number(i + 1), files[i].name);
  if (!written) {
    clearFolder(dir);
    return NoInfoFile;
  }

  // UPGRADE.INI is the one extra file; e.g. three fetched files leave four entries, giving 3.
  const int present = int(QDir(dir).entryList(QDir::Files | QDir::Hidden).size()) - 1;
  if (present != int(files.size())) {
    clearFolder(dir);
    return CountMismatch;
  }
  // CheckDt is written only now, when the full set is in place.
  looked();
  return NewFiles;
}

}  // namespace zandor
