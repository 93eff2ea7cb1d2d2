/*
 * Keeps the evidence of withdrawal consents: the kinds of evidence file with their size limits,
 * each consent's file and EVIDENTIAL row, the sender ID and key with the two conf files the upload
 * library reads, and the upload itself. AttachEvidenceFile copies a chosen file into the temp
 * folder under a name built from institution, bank and payer number; SaveEvidenceRows then moves
 * it into the files folder and writes the row. UploadSelectedEvidence checks the key and setup and
 * builds one fixed-width file per non-exempt institution. It then sends every file through
 * EvidenceUpload and only afterwards marks the rows sent, in one transaction. Bank codes are
 * matched through EvidenceBankGroup, the consent's own code first.
 */
#include "consent/evidence.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>

#include "common/files.h"
#include "common/fixedwidth.h"
#include "common/messages.h"
#include "common/paths.h"
#include "consent/evidencelib.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "platform/atomicfile.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/registry.h"

namespace orvan {
namespace {

// kRecord is the record size of the upload file. Each data record is a kDataHead-byte head
// followed by the evidence file's bytes, padded to a whole number of records.
constexpr int kRecord = 1024;
constexpr int kDataHead = 400;
// The size field has seven digits, so a larger file fails the build instead of overflowing the
// field.
constexpr qint64 kLargestRecordedSize = 9999999;  // what N(7) can hold

const QString kNotChosenKind = QStringLiteral(
    "증빙 파일 종류가 선택이 안된 자료가 확인 되었습니다.\r\n증빙 자료 파일 관리에서 확인하여 다시 등록하여 주시기 바랍니다.");
const QString kMissingFile = QStringLiteral(
    "파일이 존재하지 않는 자료가 확인 되었습니다.\r\n증빙 자료 파일 관리에서 확인하여 다시 등록하여 주시기 바랍니다.");
const QString kWriteError = QStringLiteral("파일을 저장하는 중 오류가 발생 하였습니다.");

QString appDir() { return WithSeparator(paths().applicationDir); }

// Payer and account numbers are looked up and written with their hyphens removed: "123-45" becomes
// "12345".
QString withoutHyphens(const QString& s) { return QString(s).remove(QLatin1Char('-')); }

// Builds n comma-separated "?" for an IN list. EvidenceBankGroup always returns at least one code,
// so the list is never empty.
QString placeholders(int n) {
  QStringList q;
  for (int i = 0; i < n; ++i) q << QStringLiteral("?");
  return q.join(QLatin1Char(','));
}

struct Evidence {
  QString kind;
  QString file;
};

// The evidence row of a selected consent as the readiness check and the
// upload file read it; nothing when there is none. It is looked for under
// the consent's own bank, where the evidence window keeps it: an institution
// may hold consents at several banks, and its own bank would miss them.
std::optional<Evidence> findEvidence(TFbDM& dm, const QString& institution, const SelectedConsent& row) {
  // The trailing value makes rows under the consent's own code sort first, then the others by
  // code. Only the first row is read.
  const QStringList banks = EvidenceBankGroup(row.bank.trimmed());
  QVariantList values{withoutHyphens(row.payerNo), withoutHyphens(row.account), institution};
  for (const QString& b : banks) values << b;
  values << row.bank.trimmed();
  QSqlQuery q = ExecSql(dm.db(),
                        QStringLiteral("select AUTHTYPE, AUTHFILE from EVIDENTIAL where CMSSerialNo = ? and ACCTNO = ? "
                                       "and CUSTNO = ? and BANKCD in (") +
                            placeholders(int(banks.size())) + QStringLiteral(") order by BANKCD <> ?, BANKCD"),
                        values);
  if (!q.next()) return std::nullopt;
  return Evidence{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

// The defaults stand when KiGwan has no row for the code: submission "0", which requires a file
// for each consent, and an empty bank, which codeNumber writes as 0.
struct Institution {
  QString submission = QStringLiteral("0");
  QString bank;
};

Institution readInstitution(TFbDM& dm, const QString& corCode) {
  QSqlQuery q = ExecSql(dm.db(), QStringLiteral("select AUTHSENDTYPE, BankID from KiGwan where CorCode = ?"), {corCode});
  Institution i;
  if (q.next()) {
    // Only the first row of the code is read.
    i.submission = SubmissionCode(q.value(0).toString());
    i.bank = q.value(1).toString().trimmed();
  }
  return i;
}

QByteArray blanks(int n) { return QByteArray(n, ' '); }
QByteArray text(const QString& s, int n) { return PadText(cp949::encode(s), n, true); }
QByteArray number(qint64 v, int n) { return PadZero(QByteArray::number(v), n, false); }
// A code read as a number: "0" when it is not one.
QByteArray codeNumber(const QString& code, int n) {
  // Text that is not a number, or a negative number, such as "AB" or "-3", is written as 0.
  bool ok = false;
  const int v = code.trimmed().toInt(&ok);
  return number(ok && v >= 0 ? v : 0, n);
}

// Replaces a file in one step: the copy is written beside the target and
// renamed over it, so the target is either the old file or the whole new one.
bool copyReplacing(const QString& from, const QString& to, QString* error) {
  // The whole source is read into memory before the atomic write, so an open or read failure
  // leaves the target untouched.
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = in.errorString();
    return false;
  }
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) {
    if (error) *error = in.errorString();
    return false;
  }
  return WriteFileAtomically(to, bytes, error);
}

}  // namespace

const std::vector<EvidenceKind>& EvidenceKinds() {
  static const QString pictures = QStringLiteral("*.jpg;*.jpeg;*.gif;*.tif");
  static const QString sounds = QStringLiteral("*.mp3;*.wav;*.wma");
  // Each entry holds the code, the name, the dialog caption, the patterns and the largest size in
  // bytes. 307200 bytes shows as 300K in the size message, and 5120 bytes as 5K.
  static const std::vector<EvidenceKind> kinds{
      {QStringLiteral("1"), QStringLiteral("서면"), QStringLiteral("서면파일"), pictures, 307200},
      {QStringLiteral("2"), QStringLiteral("공인인증"), QStringLiteral("공인인증파일"), QStringLiteral("*.der"), 5120},
      {QStringLiteral("3"), QStringLiteral("일반인증"), QStringLiteral("일반인증파일"), pictures, 307200},
      {QStringLiteral("4"), QStringLiteral("녹취"), QStringLiteral("녹취파일"), sounds, 307200},
      {QStringLiteral("5"), QStringLiteral("ARS"), QStringLiteral("ARS파일"), sounds, 307200},
      {QStringLiteral("6"), QStringLiteral("기타전자문서"), QStringLiteral("기타전자문서파일"), QStringLiteral("*.*"), 307200},
  };
  return kinds;
}

// Both lookups compare against the trimmed argument and give nullptr when no kind matches.
const EvidenceKind* EvidenceKindByCode(const QString& code) {
  for (const auto& k : EvidenceKinds())
    if (k.code == code.trimmed()) return &k;
  return nullptr;
}

const EvidenceKind* EvidenceKindByName(const QString& name) {
  for (const auto& k : EvidenceKinds())
    if (k.name == name.trimmed()) return &k;
  return nullptr;
}

// For kind "4" this gives "녹취파일 (*.mp3 *.wav *.wma)".
QString EvidenceKindFilter(const EvidenceKind& kind) {
  QString patterns = kind.patterns;
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  return kind.filterName + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

// Without a known kind no dialog opens. A cancelled dialog also gives nothing.
std::optional<ChosenEvidence> ChooseEvidenceFile(const QString& kindName) {
  const EvidenceKind* kind = EvidenceKindByName(kindName);
  if (!kind) {
    PlainBox(QStringLiteral("파일 등록 전에 종류를 선택 하여야 합니다."));
    return std::nullopt;
  }
  FileRequest request;
  request.caption = kind->filterName;
  request.filter = EvidenceKindFilter(*kind);
  const std::optional<QString> chosen = prompter().chooseFile(request);
  if (!chosen) return std::nullopt;
  return ChosenEvidence{kind, *chosen};
}

// A size equal to the limit passes. The message gives the limit divided by 1024, so pictures show
// 300K.
QString EvidenceSizeProblem(const EvidenceKind& kind, qint64 size) {
  if (size <= kind.largest) return {};
  return QStringLiteral("파일 사이즈가 큽니다.\r\n") + kind.name + QStringLiteral("파일은 ") +
         QString::number(kind.largest / 1024) + QStringLiteral("K이하만 사용 가능 합니다.");
}

// Only the exact trimmed words map. Any other text, including empty, gives "0".
QString SubmissionCode(const QString& authSendType) {
  const QString t = authSendType.trimmed();
  if (t == QStringLiteral("일부면제")) return QStringLiteral("1");
  if (t == QStringLiteral("면제")) return QStringLiteral("2");
  return QStringLiteral("0");
}

// Only states "1" and "2" with a recent send date show as before or after use. Another state, an
// unreadable date, or a date whose midnight lies more than seven days before now shows "전송전". A
// date seven days back already shows "전송전" at any moment after midnight.
QString EvidenceStateText(const QString& state, const QString& sendDate) {
  const QString s = state.trimmed();
  if (s != QLatin1String("1") && s != QLatin1String("2")) return QStringLiteral("전송전");
  const QDate day = QDate::fromString(sendDate.trimmed(), QStringLiteral("yyyyMMdd"));
  if (!day.isValid() || Now().addDays(-7) > QDateTime(day, QTime(0, 0))) return QStringLiteral("전송전");
  return s == QLatin1String("1") ? QStringLiteral("사용전") : QStringLiteral("사용후");
}

// Codes that share evidence: "11" with "12", and "21", "26" and "88" together. Any other code
// stands alone, even an empty one.
QStringList EvidenceBankGroup(const QString& bank) {
  const QString b = bank.trimmed();
  if (b == QLatin1String("11") || b == QLatin1String("12")) return {QStringLiteral("11"), QStringLiteral("12")};
  static const QStringList merged{QStringLiteral("21"), QStringLiteral("26"), QStringLiteral("88")};
  if (merged.contains(b)) return merged;
  return {b};
}

QString EvidenceFileName(const QString& institution, const QString& bank, const QString& payerNo,
                         const QString& extension) {
  // Every character outside ASCII letters, digits, '_', '.' and '-' becomes '_', so "A/B 1" gives
  // "A_B_1". The extension is cleaned the same way.
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
  QString base = institution.trimmed() + QLatin1Char('_') + bank.trimmed() + QLatin1Char('_') + payerNo.trimmed();
  base.replace(unsafe, QStringLiteral("_"));
  QString ext = extension;
  ext.replace(unsafe, QStringLiteral("_"));
  if (base.size() + ext.size() <= kEvidenceFileNameLength) return base + ext;
  // Too long for the row's file name column: the end of the name gives way
  // to a digest of the whole, so that two long names still differ. An
  // extension longer than any evidence kind's is cut first.
  ext.truncate(8);
  const QString digest = QString::fromLatin1(
      QCryptographicHash::hash(base.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
  // The result is exactly kEvidenceFileNameLength long: a prefix of the base, '-', eight hex
  // digits of SHA-1 over the cleaned base, then the extension. The 9 is the dash plus the eight
  // digits.
  return base.left(kEvidenceFileNameLength - int(ext.size()) - 9) + QLatin1Char('-') + digest + ext;
}

QString EvidenceTempDir() { return appDir() + QStringLiteral("AUTHTEMP/"); }
QString EvidenceFilesDir() { return appDir() + QStringLiteral("AUTHFILE/"); }
QString EvidenceConfDir() { return appDir() + QStringLiteral("conf/"); }

// Reads the user's registry value and trims it. An empty or missing value falls back to the local
// store name.
QString EvidenceServerAddress() {
  const auto url = Registry::user().readString(QStringLiteral("Software\\Orvan\\Evidence"), QStringLiteral("URL"));
  if (url && !url->trimmed().isEmpty()) return url->trimmed();
  return QStringLiteral("file:EvidenceStore");
}

bool WriteEvidenceConf(const QString& sendId, const QString& key) {
  // The sender's line must stay one line of its own: an ID that is blank,
  // splits the line or names one of the settings would change another line.
  static const QStringList settings{QStringLiteral("TIMEOUT"),    QStringLiteral("LOG_LEVEL"),
                                    QStringLiteral("AUTO_ROLLBACK"), QStringLiteral("LOG_DIR"),
                                    QStringLiteral("LOG_EXCEPT"), QStringLiteral("VERIFY_CERT"),
                                    QStringLiteral("VERIFY_HOST")};
  static const QRegularExpression breaking(QStringLiteral("[=\\r\\n#]"));
  // The key may hold anything but line breaks. ID and key are both trimmed and upper-cased, so
  // existing lines match the ID regardless of case.
  const QString checkedId = sendId.trimmed().toUpper();
  if (checkedId.isEmpty() || checkedId.contains(breaking) || settings.contains(checkedId) ||
      key.contains(QRegularExpression(QStringLiteral("[\\r\\n]"))))
    return false;
  const QString conf = EvidenceConfDir();
  const QString logDir = conf + QStringLiteral("log");
  // The folder holds the encryption key: only its owner may look inside,
  // from the moment it exists; one that is there already is narrowed.
  if (!QFileInfo::exists(conf) &&
      !QDir().mkdir(conf, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    return false;
  TightenPrivateFiles();
  if (!QDir().mkpath(logDir)) return false;

  // wyznet.conf is written only when it is absent, so a changed server address does not reach an
  // existing file.
  const QString wyznet = conf + QStringLiteral("wyznet.conf");
  if (!QFileInfo::exists(wyznet)) {
    const QString address = EvidenceServerAddress();
    const QByteArray lines = cp949::encode(QStringLiteral("url=") + address + QStringLiteral("\r\ntest_url=") + address +
                                           QStringLiteral("\r\n"));
    if (!WriteFileAtomically(wyznet, lines, nullptr, kOwnerOnly)) return false;
  }

  const QString id = sendId.trimmed().toUpper();
  const QString k = key.trimmed().toUpper();
  const QString org = conf + QStringLiteral("org.conf");
  QList<QByteArray> lines;
  if (QFileInfo::exists(org)) {
    QFile f(org);
    if (!f.open(QIODevice::ReadOnly)) return false;
    bool found = false;
    bool changed = false;
    // Every line is kept as read except the sender's value. A line with no '=', or with '=' as its
    // first character, is never taken for the sender's.
    for (QByteArray line : f.readAll().split('\n')) {
      if (line.endsWith('\r')) line.chop(1);
      const int eq = line.indexOf('=');
      if (eq > 0 && cp949::decode(line.left(eq)).trimmed().toUpper() == id) {
        found = true;
        if (cp949::decode(line.mid(eq + 1)).trimmed().toUpper() != k) {
          line = line.left(eq + 1) + cp949::encode(k);
          changed = true;
        }
      }
      lines << line;
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (!found) {
      lines << cp949::encode(id + QLatin1Char('=') + k);
      changed = true;
    }
    // Nothing is rewritten when the sender's line already holds the key.
    if (!changed) return true;
  } else {
    // A new org.conf gets the default settings with the sender's line last. log_dir points at the
    // log folder made above.
    const QStringList fresh{QStringLiteral("timeout=60"),    QStringLiteral("log_level=3"),
                            QStringLiteral("auto_rollback=0"), QString(QStringLiteral("log_dir=") + logDir),
                            QStringLiteral("log_except="),    QStringLiteral("verify_cert=1"),
                            QStringLiteral("verify_host=1"),  QString(id + QLatin1Char('=') + k)};
    for (const QString& line : fresh) lines << cp949::encode(line);
  }
  return WriteFileAtomically(org, lines.join("\r\n") + "\r\n", nullptr, kOwnerOnly);
}

// Only the first row is read. No row gives an empty ID and key, which UploadSelectedEvidence
// refuses.
EvidenceKey ReadEvidenceKey(TFbDM& dm) {
  QSqlQuery q = ExecSql(dm.db(), QStringLiteral("select SendId, AuthKey from EvidentialAuthKey"));
  if (!q.next()) return {};
  return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

// The table holds one key: the first save inserts it, and later saves update every row.
void SaveEvidenceKey(TFbDM& dm, const QString& sendId, const QString& key) {
  QSqlQuery count = ExecSql(dm.db(), QStringLiteral("select count(*) from EvidentialAuthKey"));
  const bool empty = !count.next() || count.value(0).toInt() == 0;
  const QVariantList values{sendId.trimmed().toUpper(), key.trimmed().toUpper()};
  if (empty)
    ExecSql(dm.db(), QStringLiteral("insert into EvidentialAuthKey(SendId, AuthKey) values(?, ?)"), values);
  else
    ExecSql(dm.db(), QStringLiteral("update EvidentialAuthKey set SendId = ?, AuthKey = ?"), values);
  DbTable::noteExternalWrite();
}

// Any status other than these three passes, so only they stop an upload, each after its own
// message.
bool CheckEvidenceSetup() {
  const QString status = EvidenceSetupStatus(appDir());
  if (status == QLatin1String("1")) {
    InfoBox(QStringLiteral("송신 관련 ") + EvidenceLibraryFileName() +
            QStringLiteral(" 파일이 존재 하지 않습니다.\r\n고객센터에 문의하십시오."));
    return false;
  }
  if (status == QLatin1String("2")) {
    InfoBox(QStringLiteral("송신 관련 wyznet.conf 파일이 정상 생성 되지 않았습니다.\r\n환경설정에서 증빙자료 암호화키 "
                           "등록을 확인해 주시기 바랍니다."));
    return false;
  }
  if (status == QLatin1String("3")) {
    InfoBox(QStringLiteral("송신 관련 org.conf 파일이 정상 생성 되지 않았습니다.\r\n환경설정에서 증빙자료 암호화키 "
                           "등록을 확인해 주시기 바랍니다."));
    return false;
  }
  return true;
}

// Returns 1 at the first problem, after its message, and 0 when every row of the institution
// passes. A row with no evidence or no kind fails whatever the submission code; the file itself is
// required only for "0".
int CheckEvidenceReady(TFbDM& dm, const QString& submission, const QString& institution,
                       const std::vector<SelectedConsent>& rows) {
  for (const SelectedConsent& row : rows) {
    if (row.institution != institution) continue;
    const auto e = findEvidence(dm, institution, row);
    if (!e || e->kind.isEmpty()) {
      InfoBox(kNotChosenKind);
      return 1;
    }
    if (submission == QLatin1String("0") && (e->file.isEmpty() || !QFileInfo(EvidenceFilesDir() + e->file).isFile())) {
      InfoBox(kMissingFile);
      return 1;
    }
  }
  return 0;
}

// Returns the file's name in the temp folder, or an empty string after the write-error message.
// The kept lines reach lines only after commit, so a failed build adds none.
QString BuildEvidenceFile(TFbDM& dm, const QString& bank, const QString& submission, int count,
                          const QString& institution, const QString& sendId, const std::vector<SelectedConsent>& rows,
                          QStringList& lines) {
  const QString today = Today().toString(QStringLiteral("yyyyMMdd"));
  // The name carries the time to the second and the institution code, so the files of different
  // institutions in one run differ.
  const QString name = QStringLiteral("FB0110") + Now().toString(QStringLiteral("MMddHHmmss")) + QLatin1Char('_') +
                       institution + QStringLiteral(".dat");
  QDir().mkpath(EvidenceTempDir());
  // Written straight to the disk, one evidence file at a time, and put in
  // place whole only at the end: a failure leaves no upload file at all.
  QSaveFile out(EvidenceTempDir() + name);
  const auto failed = [&out] {
    out.cancelWriting();
    PlainBox(kWriteError);
    return QString();
  };
  if (!out.open(QIODevice::WriteOnly)) return failed();
  const auto put = [&out](const QByteArray& bytes) { return out.write(bytes) == bytes.size(); };

  // The header is 1+6+3+20+8+30+3+10+943 = 1024 bytes. count is the institution's number of
  // selected rows, which is also how far sequence gets below.
  QByteArray header = "H";
  header += "FB0110";
  header += "VKQ";
  header += text(institution, 20);
  header += today.toLatin1();
  header += text(sendId, 30);
  header += codeNumber(bank, 3);
  header += number(count, 10);
  header += blanks(943);
  if (!put(header)) return failed();

  QStringList kept;
  int sequence = 0;
  for (const SelectedConsent& row : rows) {
    if (row.institution != institution) continue;
    ++sequence;
    const QString payer = withoutHyphens(row.payerNo);
    const QString account = withoutHyphens(row.account);
    // Each kept line is 75 bytes: payer 30, account 20, bank 5 and institution 20. After the
    // upload the marking step reads them back at offsets 0, 30, 50 and 55.
    kept << QString::fromLatin1(text(payer, 30) + text(account, 20) + text(withoutHyphens(row.bank), 5) +
                                text(withoutHyphens(institution), 20));
    const auto e = findEvidence(dm, institution, row);
    if (!e || e->kind.isEmpty()) return failed();
    const bool withFile = submission == QLatin1String("0");
    QFile file(EvidenceFilesDir() + e->file);
    // Under "0", a missing, unreadable or oversized file fails the whole build. Other codes send
    // the head without a file.
    if (withFile && (e->file.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kLargestRecordedSize))
      return failed();
    const qint64 size = withFile ? file.size() : 0;

    const QString jumin = row.juminNo.trimmed();
    QByteArray head = "D";
    head += number(sequence, 10);
    head += blanks(30);
    head += today.toLatin1();
    head += jumin.size() == 10 ? "1" : "0";
    head += text(jumin, 13);
    head += text(institution, 20);
    head += "N";
    head += blanks(10);
    head += text(payer, 30);
    head += codeNumber(row.bank, 3);
    head += text(account, 20);
    head += text(e->kind, 1);
    if (withFile) {
      // The suffix takes four bytes and the size seven digits.
      head += text(QFileInfo(e->file).suffix(), 4);
      head += number(size, 7);
    } else {
      // Without a file the size field is all zeros, and the head is later padded on its own to one
      // full record.
      head += blanks(4);
      head += "0000000";
    }
    head += blanks(241);
    Q_ASSERT(head.size() == kDataHead);
    if (!put(head)) return failed();
    if (withFile) {
      qint64 copied = 0;
      while (copied < size) {
        // Reads at most 64 KiB at a time. An empty read before size bytes are copied fails the
        // build.
        const QByteArray chunk = file.read(qMin<qint64>(size - copied, 64 * 1024));
        if (chunk.isEmpty() || !put(chunk)) return failed();
        copied += chunk.size();
      }
      // A file that grew while it was read would not match its size field.
      if (!file.atEnd()) return failed();
      // Pads the record to a multiple of 1024. A 5000-byte file gives 400+5000 = 5400, and 5400 %
      // 1024 = 280, so 744 blanks make 6144 bytes. A 624-byte file needs no padding, because the
      // outer % turns 1024 into 0.
      if (!put(blanks(int((kRecord - (kDataHead + size) % kRecord) % kRecord)))) return failed();
    } else if (!put(blanks(kRecord - kDataHead))) {
      return failed();
    }
  }
  // The trailer repeats the number of data records written and is 1024 bytes long.
  QByteArray trailer = "T";
  trailer += "FB0110";
  trailer += number(sequence, 10);
  trailer += blanks(1007);
  // commit puts the file in place under its name; a failed commit leaves no file under that name.
  if (!put(trailer) || !out.commit()) return failed();
  lines << kept;
  return name;
}

bool UploadSelectedEvidence(TFbDM& dm, const std::vector<SelectedConsent>& selected) {
  QDir().mkpath(EvidenceTempDir());
  // The temp folder is emptied first, so only this run's upload files are in it.
  // AttachEvidenceFile also stages files in this folder until SaveEvidenceRows moves them.
  if (!ClearFolder(EvidenceTempDir())) return false;
  const EvidenceKey key = ReadEvidenceKey(dm);
  if (key.key.isEmpty()) {
    InfoBox(QStringLiteral("기관의 증빙키가 등록 되어 있지 않습니다.\r\n환경설정에서 증빙키를 입력하여 주시기 바랍니다."));
    return false;
  }
  if (!CheckEvidenceSetup()) return false;

  // Institutions keep the order in which they first appear in the selection. counts holds each
  // institution's number of selected rows for its header.
  QStringList institutions;
  QHash<QString, int> counts;
  for (const SelectedConsent& row : selected) {
    if (!counts.contains(row.institution)) institutions << row.institution;
    ++counts[row.institution];
  }

  QStringList files;
  QStringList lines;
  // Every file is built before any upload, so a failed check or build sends nothing.
  for (const QString& institution : institutions) {
    const Institution inst = readInstitution(dm, institution);
    // Exempt institutions ("2") get a message but neither a check nor a file, and their rows are
    // not marked.
    if (inst.submission == QLatin1String("2")) {
      InfoBox(institution + QStringLiteral(" 기관코드는 증빙자료 면제 업체로 등록되어 있어 전송하지 않고 넘어갑니다."));
      continue;
    }
    if (CheckEvidenceReady(dm, inst.submission, institution, selected) != 0) return false;
    const QString name =
        BuildEvidenceFile(dm, inst.bank, inst.submission, counts.value(institution), institution, key.sendId, selected, lines);
    if (name.isEmpty()) return false;
    files << name;
  }

  for (const QString& name : files) {
    // Any answer but "0000" stops the remaining uploads and marks no row.
    if (EvidenceUpload(QStringLiteral("KQ110"), name, EvidenceTempDir(), key.sendId, appDir()) !=
        QLatin1String("0000")) {
      InfoBox(QStringLiteral("증빙자료 전송에 실패 하였습니다.\r\n고객센터에 문의하십시오."));
      return false;
    }
  }

  // Every line or none: a half-applied update would show consents as
  // uploaded that the server never got in this run.
  // The server has the evidence by now: a failure here is reported as
  // such, and the consents stay unmarked so that the upload can be repeated.
  const QString today = Today().toString(QStringLiteral("yyyyMMdd"));
  QSqlDatabase db = dm.db();
  try {
    if (!db.transaction()) throw DbError(DbError::Engine, db.lastError().text());
    for (const QString& line : lines) {
      // The lines hold CP949 bytes one to a character: positions are bytes.
      const auto field = [&line](int from, int width) { return cp949::decode(line.mid(from, width).toLatin1()).trimmed(); };
      const QString payer = field(0, 30);
      const QString account = field(30, 20);
      const QString bank = field(50, 5);
      const QString institution = field(55, 20);
      // Each line marks the consent's evidence under every code of its bank's group, not only the
      // code written in the line.
      const QStringList banks = EvidenceBankGroup(bank);
      QVariantList values{today, institution, payer, account};
      for (const QString& b : banks) values << b;
      ExecSql(db,
              QStringLiteral("update EVIDENTIAL set SENDDATE = ?, SENDSTATE = '1' where CUSTNO = ? and CMSSerialNo = ? "
                             "and ACCTNO = ? and BANKCD in (") +
                  placeholders(int(banks.size())) + QLatin1Char(')'),
              values);
    }
    if (!db.commit()) throw DbError(DbError::Engine, db.lastError().text());
  } catch (const std::exception& e) {
    db.rollback();
    ReportFailedStep(QStringLiteral("증빙자료 전송 후 전송상태 저장"), e);
    return false;
  }
  DbTable::noteExternalWrite();
  InfoBox(QStringLiteral(
      "증빙 자료 전송이 완료 되었습니다.\r\n30분 후에 출금 동의 자료를 전송하여야\r\n출금 동의 자료와 증빙 자료 확인시 "
      "오류가 발생 하지 않습니다.\r\n전송하신 증빙자료는 7일 이내에 1회만 사용 가능합니다."));
  return true;
}

// Name and code of every KiGwan row, in Part and KiGwanID order. A code with several rows appears
// once per row.
std::vector<std::pair<QString, QString>> EvidenceInstitutions(TFbDM& dm) {
  std::vector<std::pair<QString, QString>> out;
  QSqlQuery q = ExecSql(dm.db(), QStringLiteral("select KiGwanName, CorCode from KiGwan order by Part, KiGwanID"));
  while (q.next()) out.emplace_back(q.value(0).toString(), q.value(1).toString());
  return out;
}

std::vector<EvidenceRow> SearchEvidenceRows(TFbDM& dm, const EvidenceFilter& filter) {
  // Consents without evidence still come back through the LEFT JOIN, with empty evidence columns.
  // The inner join to BANKCODE leaves out consents whose bank code has no BANKCODE row.
  QString sql = QStringLiteral(
      "select T.NAME, T.Giganid, T.Bankcd, B.NAME BANKNAME, T.Bankno, T.NapbuNo, T.JuminNo, E.AUTHTYPE, E.AUTHFILE, "
      "E.SENDDATE, E.SENDSTATE from BANKCODE B, TongRegister T LEFT JOIN EVIDENTIAL E ON T.Bankcd = E.BANKCD and "
      "T.Giganid = E.CUSTNO and T.NapbuNo = E.CMSSERIALNO and T.Bankno = E.ACCTNO where T.Bankcd = B.ID");
  QVariantList values;
  if (!filter.institution.isEmpty()) {
    sql += QStringLiteral(" and T.Giganid = ?");
    values << filter.institution;
  }
  // registered 1 keeps rows without a file and 2 keeps rows with one. Any other value filters
  // nothing.
  if (filter.registered == 1) sql += QStringLiteral(" and (E.AUTHFILE = '' or E.AUTHFILE is null)");
  if (filter.registered == 2) sql += QStringLiteral(" and (E.AUTHFILE <> '' and E.AUTHFILE is not null)");
  if (!filter.text.trimmed().isEmpty()) {
    static const char* const columns[] = {"T.NAME", "T.NapbuNo", "T.Bankno"};
    // searchBy is clamped to 0..2, choosing name, payer number or account, and the text may match
    // anywhere in that column.
    sql += QStringLiteral(" and ") + QLatin1String(columns[qBound(0, filter.searchBy, 2)]) + QStringLiteral(" like ?");
    values << QString(QLatin1Char('%') + filter.text.trimmed() + QLatin1Char('%'));
  }
  QSqlQuery q = ExecSql(dm.db(), sql, values);
  std::vector<EvidenceRow> rows;
  while (q.next()) {
    EvidenceRow r;
    r.name = q.value(0).toString();
    r.institution = q.value(1).toString();
    r.bank = q.value(2).toString();
    r.bankName = q.value(3).toString();
    r.account = q.value(4).toString();
    r.payerNo = q.value(5).toString();
    r.juminNo = q.value(6).toString();
    r.kindCode = q.value(7).toString().trimmed();
    r.fileName = q.value(8).toString().trimmed();
    r.sendDate = q.value(9).toString().trimmed();
    r.sendState = q.value(10).toString().trimmed();
    rows.push_back(r);
  }
  return rows;
}

// Empty for a row without a file name. Otherwise it tells whether the file is in the files folder.
QString EvidenceFileCheck(const QString& fileName) {
  if (fileName.trimmed().isEmpty()) return {};
  return QFileInfo(EvidenceFilesDir() + fileName.trimmed()).isFile() ? QStringLiteral("파일정상")
                                                                      : QStringLiteral("파일없음");
}

// The size is checked before copying. The copy is staged in the temp folder under the name from
// EvidenceFileName, and that returned name is what SaveEvidenceRows later moves. Returns empty
// after a message on failure.
QString AttachEvidenceFile(const EvidenceKind& kind, const QString& chosen, const QString& institution,
                           const QString& bank, const QString& payerNo) {
  const QFileInfo info(chosen);
  const QString problem = EvidenceSizeProblem(kind, info.size());
  if (!problem.isEmpty()) {
    PlainBox(problem);
    return {};
  }
  const QString suffix = info.suffix();
  const QString name =
      EvidenceFileName(institution, bank, payerNo, suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
  QString why;
  if (!QDir().mkpath(EvidenceTempDir()) || !copyReplacing(chosen, EvidenceTempDir() + name, &why)) {
    PlainBox(QStringLiteral("파일을 복사하지 못했습니다.\r\n") + chosen + QStringLiteral("\r\n") + why);
    return {};
  }
  return name;
}

bool CopyEvidenceFile(const QString& from, const QString& to, QString* error) {
  return copyReplacing(from, to, error);
}

// Rows are written one at a time with no transaction. Rows saved before a thrown refusal or a
// failed copy stay saved, and the return value counts them.
int SaveEvidenceRows(TFbDM& dm, const std::vector<EvidenceRow>& changed) {
  int saved = 0;
  QDir().mkpath(EvidenceFilesDir());
  for (const EvidenceRow& row : changed) {
    // A consent of the same bank, institution and payer number with another
    // account holds the key (and the file name): refused before its file is
    // touched.
    QSqlQuery same = ExecSql(dm.db(),
                             QStringLiteral("select ACCTNO from EVIDENTIAL where BANKCD = ? and CUSTNO = ? and "
                                            "CMSSerialNo = ?"),
                             {row.bank, row.institution, row.payerNo});
    // Only the account of the first matching row is compared.
    const bool exists = same.next();
    if (exists && same.value(0).toString() != row.account)
      throw DbError(DbError::KeyViolation, QStringLiteral("Evidential: ") + row.institution + QLatin1Char('/') +
                                               row.bank + QLatin1Char('/') + row.payerNo +
                                               QStringLiteral(" 의 증빙 자료가 다른 계좌(") + same.value(0).toString() +
                                               QStringLiteral(")로 등록되어 있습니다."));
    // The file goes into place first; only a row whose file is there is
    // written. A row whose kind alone changed has no new file to move.
    const QString staged = EvidenceTempDir() + row.fileName;
    // A name with no staged file keeps whatever file is already in the files folder.
    if (!row.fileName.isEmpty() && QFileInfo(staged).isFile()) {
      QString why;
      if (!copyReplacing(staged, EvidenceFilesDir() + row.fileName, &why)) {
        PlainBox(QStringLiteral("파일을 저장하지 못했습니다.\r\n") + row.fileName + QStringLiteral("\r\n") + why);
        return saved;
      }
    }
    if (exists)
      ExecSql(dm.db(),
              QStringLiteral("update EVIDENTIAL set AUTHTYPE = ?, AUTHFILE = ? where BANKCD = ? and CUSTNO = ? and "
                             "CMSSerialNo = ? and ACCTNO = ?"),
              {row.kindCode, row.fileName, row.bank, row.institution, row.payerNo, row.account});
    else
      ExecSql(dm.db(),
              QStringLiteral("insert into EVIDENTIAL (BANKCD, CUSTNO, CMSSerialNo, ACCTNO, AUTHTYPE, AUTHFILE, SENDSTATE) "
                             "values (?, ?, ?, ?, ?, ?, '0')"),
              {row.bank, row.institution, row.payerNo, row.account, row.kindCode, row.fileName});
    DbTable::noteExternalWrite();
    ++saved;
  }
  return saved;
}

}  // namespace orvan
