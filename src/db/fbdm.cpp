/*
 * The data module behind the program's tables, over one database reached through two aliases: the
 * main alias, which the table objects, lookups and send marking use, and the update alias, through
 * which the schema steps create tables and add columns. The constructor has a fixed order: it
 * opens both connections, has the key generator ensure its key table, then builds the table
 * objects, links each detail to its master and attaches the event hooks and calculated-field
 * handlers. Calculated fields read bank, code, institution and work-kind names from one shared
 * cache. That cache is reloaded only when DbTable's write generation for the table it came from
 * has moved, so every write elsewhere has to be reported through noteExternalWrite.
 */
#include "db/fbdm.h"

#include "business/business.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include "common/fixedwidth.h"
#include "common/messages.h"
#include "db/accountno.h"
#include "db/engine.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "db/seeds.h"

namespace orvan {

// Both aliases are opened on the same file or server. Keeping schema changes on their own
// connection leaves the table objects' connection and its prepared queries alone.
const QString TFbDM::kAlias = QStringLiteral("OrvanExeDB");
const QString TFbDM::kUpdateAlias = QStringLiteral("OrvanExeDB_Update");
const QString TFbDM::kDatabaseFile = QStringLiteral("Orvan.db");
// Stored in ConsentWarning whenever a transfer line is found without a completed withdrawal
// consent. Nothing in this file clears it again.
const QString TFbDM::kConsentWarningText = QStringLiteral("출금동의 등록이 안된 데이타가 발견되었습니다");

namespace {

// The table objects in the order they open: masters before their details.
const char* const kTableObjects[] = {
    "FBCodes",  "CodeP",     "BankCode",    "KiGwan",      "GBank",     "GBankSub",     "Trans",
    "TranSub",  "Cms",       "CmsSub",      "Recv",        "RecvSub",   "Note",         "NoteSub",
    "Trade",    "TradeSub",  "TradeIche",   "TradeIcheSub", "CTrade",   "CTradeSub",    "CHBTrade",
    "CHBTradeSub", "Purchase", "PurchaseSub", "CoInfo",    "CatchTrs",  "CatchCms",     "CatchTrade",
    "CatchCTrade", "CatchCHBTrade", "CatchPrc"};

// Forwards to ExecSql. The empty default runs a statement that has no parameters.
QSqlQuery exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {}) {
  return ExecSql(std::move(db), sql, values);
}

// Strips trailing whitespace only: "21  " becomes "21", while "  21" is returned unchanged. The
// lookup keys are stored and searched in this form, so padded and unpadded spellings of an id
// meet.
QString rtrim(const QString& s) {
  int end = static_cast<int>(s.size());
  while (end > 0 && s.at(end - 1).isSpace()) --end;
  // When nothing was stripped, the same string is returned rather than a new one.
  return end == s.size() ? s : s.left(end);
}

// Calculated fields are numbered after the stored columns, so subtracting columnCount gives their
// index in cr.fields. For example, with 10 stored columns a field at col 12 lands in fields[2]. A
// name that col places among the stored columns gives a negative index and is ignored.
void setField(CalcRow& cr, const QString& name, const QVariant& v) {
  int i = cr.table.col(name) - cr.table.columnCount();
  if (i >= 0 && i < static_cast<int>(cr.fields.size())) cr.fields[i] = v;
}

// The bank a line's codes are looked up for: that of its batch.
QString masterBank(const DbTable& t, const CalcRow& cr) {
  // Walks up the master chain to the first table that stores BankID. If that table is closed the
  // bank is empty, so only the "00" codes can match. A table with no such master uses the row's
  // own BankID.
  for (const DbTable* m = t.master(); m; m = m->master())
    if (m->hasField(QStringLiteral("BankID")) && m->col(QStringLiteral("BankID")) < m->columnCount())
      return m->isOpen() ? m->text(QStringLiteral("BankID")) : QString();
  return cr.value(QStringLiteral("BankID")).toString();
}

// A server address, if one is chosen, wins. A bad address throws with the parser's reason, before
// any connection is touched.
void openConnection(const QString& alias, const QString& path) {
  if (const QString url = ChosenDatabase(); !url.isEmpty()) {
    QString why;
    const auto server = DatabaseUrl::parse(url, &why);
    if (!server) throw DbError(DbError::Engine, why);
    OpenServerConnection(alias, *server);
    return;
  }
  // An alias left from a server connection has to be dropped before it can be added again with the
  // SQLite driver.
  ReleaseAliasOfOtherDriver(alias, QStringLiteral("QSQLITE"));
  QSqlDatabase db = QSqlDatabase::contains(alias) ? QSqlDatabase::database(alias, false)
                                                  : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), alias);
  // The path and connect options take effect only on the next open, so an open connection is
  // closed first.
  if (db.isOpen()) db.close();
  db.setDatabaseName(path);
  // A writer on the other alias locks the file. This connection waits up to 5000 ms for that lock
  // before a statement fails.
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  if (!db.open()) throw DbError(DbError::Engine, path + QStringLiteral(": ") + db.lastError().text());
  // Committed posts survive a crash of the program; FlushAllTables moves
  // them into the database file itself.
  exec(db, QStringLiteral("PRAGMA journal_mode=WAL")).finish();
  // In WAL mode, NORMAL syncs at checkpoints rather than at every commit, which keeps the frequent
  // single-row posts cheap.
  exec(db, QStringLiteral("PRAGMA synchronous=NORMAL")).finish();
  // A received 100,000-line result touches every page of its batch in one
  // transaction: with the default 2 MB cache the engine spills and rereads
  // pages all through it. The cache grows only as far as it is used.
  exec(db, QStringLiteral("PRAGMA cache_size=-65536")).finish();
}

}  // namespace

// The send state of a batch or line as shown in its Stat field: -1 through 4 each have a label,
// and any other value shows blank.
QString StateText(int state) {
  switch (state) {
    case -1: return QStringLiteral("거래인없슴");
    case 0: return QStringLiteral("송신불가");
    case 1: return QStringLiteral("송신대기");
    case 2: return QStringLiteral("송신완료");
    case 3: return QStringLiteral("수신완료");
    case 4: return QStringLiteral("송신오류");
    default: return {};
  }
}

// Statuses 0 to 7 index the table. Anything outside that range, including the -1 that
// ConsentStatusText uses for a null status, shows the unregistered label. Status 2 is the one
// treated as a completed consent.
QString ConsentText(int status) {
  static const char* const texts[] = {"등록대기", "등록진행중", "등록완료", "등록오류",
                                      "해지대기", "해지진행중", "해지완료", "해지오류"};
  if (status < 0 || status > 7) return QStringLiteral("미등록");
  return QString::fromUtf8(texts[status]);
}

// The name cache behind the calculated fields. Each *Gen member is the write generation its list
// was last loaded at; the ~0 starting values cannot match a real generation, so the first look
// loads every list.
struct TFbDM::Lookups {
  quint64 globalGen = 0, codesGen = ~0ull, banksGen = ~0ull, kigwanGen = ~0ull, workGen = ~0ull;
  // bank -> kind -> code -> name, looked up without building keys.
  QHash<QString, QHash<QString, QHash<QString, QString>>> codes;
  // Three hash finds, with no key built. The pointer goes into codes and stays valid only until
  // the next reload clears it.
  const QString* code(const QString& bank, const QString& kind, const QString& id) const {
    auto b = codes.constFind(bank);
    if (b == codes.cend()) return nullptr;
    auto k = b->constFind(kind);
    if (k == b->cend()) return nullptr;
    auto c = k->constFind(id);
    return c == k->cend() ? nullptr : &*c;
  }
  // The last name found per kind: the lines of a batch ask for the same few
  // codes row after row, and comparing the texts costs less than hashing
  // them through three tables.
  struct Recent {
    bool valid = false;
    QString bank, kind, code, name;
  };
  // The slot is the first character of the kind modulo 8: "A" (65) goes to slot 1 and "H" (72) to
  // slot 0. "B" (66) and "J" (74) both land in slot 2 and push each other out.
  Recent recent[8];
  // Bank id to bank name, keyed by the trimmed id.
  QHash<QString, QString> banks;
  // Institution id to the name of its first row in Part, KiGwanID, rowid order.
  QHash<int, QString> kigwanNames;
  // Work-kind id to name, shown as the PartName of institutions.
  QHash<QString, QString> workKinds;
};

// The directory gets a trailing '/' because databasePath simply appends the file name to it. The
// directory is created so that SQLite can create Orvan.db inside it.
TFbDM::TFbDM(const QString& dataDir, QObject* parent) : QObject(parent), dataDir_(dataDir) {
  setObjectName(QStringLiteral("FbDM"));
  if (!dataDir_.isEmpty() && !dataDir_.endsWith(QLatin1Char('/'))) dataDir_ += QLatin1Char('/');
  lookups_ = std::make_unique<Lookups>();
  QDir().mkpath(dataDir_);
  openConnections();
  // The key generator works on the main alias, so it can only be made after openConnections.
  keyGen_ = std::make_unique<TKeyGen>(dataDir_, kAlias);
  QStringList seeded = keyGen_->EnsureKeyTable();
  if (keyGen_->keyTableCreated()) note(QStringLiteral("KeyTable 테이블 생성"));
  // One note for each counter the key table had to be seeded with, together with its starting
  // value.
  for (const QString& s : seeded) note(QStringLiteral("KeyTable %1 번호 시작값 %2").arg(s).arg(keyGen_->lastKey()));
  createTableObjects();
}

// The prepared consent query and the table objects use the main alias, so they go before the
// connections close. Removing an alias while a query still holds it leaves Qt with a connection
// still in use.
TFbDM::~TFbDM() {
  queryStatus_.reset();
  tables_.clear();
  table1_ = nullptr;
  byName_.clear();
  keyGen_.reset();
  closeConnections();
  QSqlDatabase::removeDatabase(kAlias);
  QSqlDatabase::removeDatabase(kUpdateAlias);
}

// Passing false returns the connection as it is, without opening it. Callers get a closed
// connection after CloseDatabase.
QSqlDatabase TFbDM::db() const { return QSqlDatabase::database(kAlias, false); }
QSqlDatabase TFbDM::updateDb() const { return QSqlDatabase::database(kUpdateAlias, false); }
QString TFbDM::databasePath() const { return dataDir_ + kDatabaseFile; }

// The update alias opens first. Both are pointed at the same database.
void TFbDM::openConnections() {
  openConnection(kUpdateAlias, databasePath());
  openConnection(kAlias, databasePath());
}

// The prepared consent query belongs to the main connection. It is dropped here, and
// ConsentStatusText prepares it again when next asked.
void TFbDM::closeConnections() {
  queryStatus_.reset();
  if (QSqlDatabase::contains(kAlias)) QSqlDatabase::database(kAlias, false).close();
  if (QSqlDatabase::contains(kUpdateAlias)) QSqlDatabase::database(kUpdateAlias, false).close();
}

// Objects are registered under their lower-case table name. Masters are linked only after all
// objects exist, so the order of kTableObjects is not needed for the lookup. A master name with no
// object links nothing.
void TFbDM::createTableObjects() {
  for (const char* name : kTableObjects) {
    auto t = std::make_unique<DbTable>(kAlias, QString::fromLatin1(name), this);
    byName_.insert(t->tableName().toLower(), t.get());
    tables_.push_back(std::move(t));
  }
  // A second object over BankCode, reachable only through Table1(). It is kept out of byName_ and
  // gets no master.
  auto t1 = std::make_unique<DbTable>(kAlias, QStringLiteral("BankCode"), this);
  t1->setObjectName(QStringLiteral("Table1"));
  table1_ = t1.get();
  tables_.push_back(std::move(t1));
  for (auto& t : tables_) {
    const TableDef* def = FindTableDef(t->tableName());
    if (def && !def->master.isEmpty() && t.get() != table1_) t->setMaster(byName_.value(def->master.toLower()));
  }
  attachLineConsentHook();
  // The code table shows bank names only while the bank table is open.
  tblBankCode().eventHook = [this](DbTable&, DbTable::Event e) {
    if (e == DbTable::AfterOpen || e == DbTable::AfterClose) tblCodes().invalidateDisplayFields();
  };
  AttachCalcHandlers();
}

// Case-insensitive, because byName_ is keyed in lower case. An unknown name throws rather than
// returning null.
DbTable& TFbDM::table(const QString& name) {
  DbTable* t = byName_.value(name.toLower());
  if (!t) throw DbError(DbError::Engine, QStringLiteral("no table object: ") + name);
  return *t;
}

// Tables are closed and not reopened here. Marking every table as written makes the name cache
// reload from the new database on its next look.
void TFbDM::OpenDatabaseAt(const QString& directory) {
  CloseDatabase();
  dataDir_ = directory;
  if (!dataDir_.isEmpty() && !dataDir_.endsWith(QLatin1Char('/'))) dataDir_ += QLatin1Char('/');
  openConnections();
  DbTable::noteExternalWrite();
}

void TFbDM::CloseDatabase() {
  for (auto& t : tables_) t->close();
  closeConnections();
}

// Creates the base tables; the tables flagged createdByStep are left to RunSchemaSteps. Seed rows
// go only into tables created by this call, so a table that already exists is never refilled. All
// seed inserts are committed together at tx.commit(). Any DbError is noted and turns into false.
bool TFbDM::CreateMissingTables() {
  try {
    std::vector<TableDef> base;
    for (const TableDef& t : Catalogue())
      if (!t.createdByStep) base.push_back(t);
    QSqlDatabase udb = updateDb();
    QStringList created = orvan::CreateMissingTables(udb, base);
    for (const QString& name : created) note(name + QStringLiteral(" 테이블 생성"));
    DbTransaction tx(udb);
    if (created.contains(QStringLiteral("BankCode"))) {
      for (const BankSeed& b : DeliveredBanks())
        exec(udb,
             QStringLiteral("INSERT INTO BankCode (ID, Name, Chk100, ChkJumin, ChkBankNo, MONEYLAW, JUMINCHECK, "
                            "SENDVERSION) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {QString::fromUtf8(b.id), QString::fromUtf8(b.name), int(b.chk100), int(b.chkJumin), int(b.chkBankNo),
              int(b.moneyLaw), int(b.juminCheck), QString::fromUtf8(b.sendVersion)});
      note(QStringLiteral("BankCode 은행 %1개 입력").arg(DeliveredBanks().size()));
    }
    if (created.contains(QStringLiteral("CodeP"))) {
      for (const WorkKindSeed& w : DeliveredWorkKinds())
        exec(udb, QStringLiteral("INSERT INTO CodeP (ID, Name) VALUES (?, ?)"),
             {QString::fromUtf8(w.id), QString::fromUtf8(w.name)});
      note(QStringLiteral("CodeP 작업구분 %1개 입력").arg(DeliveredWorkKinds().size()));
    }
    if (created.contains(QStringLiteral("FBCodes"))) {
      for (const CodeSeed& c : DeliveredCodes())
        exec(udb, QStringLiteral("INSERT INTO FBCodes (BankID, Kind, ID, Name) VALUES (?, ?, ?, ?)"),
             {QString::fromUtf8(c.bankId), QString::fromUtf8(c.kind), QString::fromUtf8(c.id),
              QString::fromUtf8(c.name)});
      note(QStringLiteral("FBCodes 코드 %1개 입력").arg(DeliveredCodes().size()));
    }
    tx.commit();
    // The cache is invalidated only when something was created.
    if (!created.isEmpty()) DbTable::noteExternalWrite();
    return true;
  } catch (const DbError& e) {
    note(QStringLiteral("오류: ") + e.text());
    return false;
  }
}

// Returns true at once when the table already exists, and the extra statements then do not run.
// This way TongRegisterConv gets its row only on the run that creates it.
bool TFbDM::createStep(const QString& tableName, const QStringList& extra) {
  try {
    QSqlDatabase udb = updateDb();
    if (TableExists(udb, tableName)) return true;
    DbTransaction tx(udb);
    // Dereferences the catalogue entry, so the table name must be in the catalogue.
    for (const QString& sql : CreateStatements(*FindTableDef(tableName))) exec(udb, sql);
    for (const QString& sql : extra) exec(udb, sql);
    tx.commit();
    note(tableName + QStringLiteral(" 테이블 생성"));
    DbTable::noteExternalWrite(tableName);
    return true;
  } catch (const DbError& e) {
    note(QStringLiteral("오류: ") + e.text());
    return false;
  }
}

// Each missing column is added in its own transaction, and columns already present are skipped.
// With setExisting, every existing row gets the column's default as stored. With swallowErrors a
// failure is noted and the loop goes on, still returning true; without it the loop stops at the
// first failure and returns false, keeping the columns added before it.
bool TFbDM::addColumns(const QString& tableName, const QStringList& columns, bool setExisting, bool swallowErrors) {
  const TableDef* def = FindTableDef(tableName);
  bool ok = true;
  for (const QString& name : columns) {
    try {
      QSqlDatabase udb = updateDb();
      if (ColumnExists(udb, tableName, name)) continue;
      const Column* c = def->column(name);
      DbTransaction tx(udb);
      exec(udb, AddColumnStatement(def->name, *c));
      if (setExisting)
        exec(udb, QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?").arg(def->name, c->name), {ToStored(*c, c->defaultValue)});
      tx.commit();
      note(QStringLiteral("%1.%2 열 추가").arg(def->name, c->name));
      DbTable::noteExternalWrite(tableName);
    } catch (const DbError& e) {
      note(QStringLiteral("오류: ") + e.text());
      if (!swallowErrors) ok = false;
      if (!swallowErrors) break;
    }
  }
  return ok;
}

bool TFbDM::CreateTongRegister() { return createStep(QStringLiteral("TongRegister")); }

bool TFbDM::CreateTongRegisterConv() {
  QStringList values = {QStringLiteral("'출금동의'"), QStringLiteral("0")};
  // Two leading values followed by twenty program constants make up the single 22-value row the
  // new table gets.
  for (int n : {1, 6, 8, 10, 18, 2, 25, 14, 39, 14, 53, 13, 66, 8, 74, 2, 88, 6, 94, 1}) values << QString::number(n);
  // Constants of the program, not values of the user: nothing to bind.
  return createStep(QStringLiteral("TongRegisterConv"),
                    {QStringLiteral("INSERT INTO TongRegisterConv VALUES(%1)").arg(values.join(QLatin1Char(',')))});
}

// The only add-columns step whose failure stops RunSchemaSteps. The other three always return
// true.
bool TFbDM::AddBankCodeColumns() {
  return addColumns(QStringLiteral("BANKCODE"),
                    {QStringLiteral("MONEYLAW"), QStringLiteral("JUMINCHECK"), QStringLiteral("SENDVERSION")}, true,
                    false);
}

bool TFbDM::AddKiGwanConsentColumns() {
  addColumns(QStringLiteral("KiGwan"),
             {QStringLiteral("TREGISTERIN"), QStringLiteral("TREGISTEROUT"), QStringLiteral("REGISTER_SENDKIGWAN")},
             false, true);
  return true;
}

bool TFbDM::AddDisplayBankno() {
  addColumns(QStringLiteral("TongRegister"), {QStringLiteral("DisplayBankno")}, true, true);
  return true;
}

bool TFbDM::CreateEvidentialAuthKey() { return createStep(QStringLiteral("EvidentialAuthKey")); }

bool TFbDM::AddAuthSendType() {
  addColumns(QStringLiteral("KiGwan"), {QStringLiteral("AUTHSENDTYPE")}, true, true);
  return true;
}

bool TFbDM::CreateEvidential() { return createStep(QStringLiteral("Evidential")); }
bool TFbDM::CreateSahooMain() { return createStep(QStringLiteral("SahooMain")); }
bool TFbDM::CreateSahooSub() { return createStep(QStringLiteral("SahooSub")); }

// Must list the same steps in the same order as the array in RunSchemaSteps, which pairs a name
// with its step by position.
const QStringList& TFbDM::SchemaStepNames() {
  static const QStringList names = {
      QStringLiteral("CreateTongRegister"),      QStringLiteral("CreateTongRegisterConv"),
      QStringLiteral("AddBankCodeColumns"),      QStringLiteral("AddKiGwanConsentColumns"),
      QStringLiteral("AddDisplayBankno"),        QStringLiteral("CreateEvidentialAuthKey"),
      QStringLiteral("AddAuthSendType"),         QStringLiteral("CreateEvidential"),
      QStringLiteral("CreateSahooMain"),         QStringLiteral("CreateSahooSub")};
  return names;
}

// Steps run in order and stop at the first one that returns false. Its name is returned, so a
// failing AddBankCodeColumns returns "AddBankCodeColumns" after the first two steps have run.
// Empty means every step succeeded.
QString TFbDM::RunSchemaSteps() {
  using Step = bool (TFbDM::*)();
  static const Step steps[] = {&TFbDM::CreateTongRegister,      &TFbDM::CreateTongRegisterConv,
                               &TFbDM::AddBankCodeColumns,      &TFbDM::AddKiGwanConsentColumns,
                               &TFbDM::AddDisplayBankno,        &TFbDM::CreateEvidentialAuthKey,
                               &TFbDM::AddAuthSendType,         &TFbDM::CreateEvidential,
                               &TFbDM::CreateSahooMain,         &TFbDM::CreateSahooSub};
  for (int i = 0; i < SchemaStepNames().size(); ++i)
    if (!(this->*steps[i])()) return SchemaStepNames()[i];
  return {};
}

// Bank 45 and its A/B code are checked and inserted independently: either can be missing while the
// other exists. If the count query returns no row, missing stays false and nothing is inserted.
bool TFbDM::EnsureBank45() {
  try {
    QSqlDatabase udb = updateDb();
    const QString bank = QStringLiteral("45");
    QSqlQuery q = exec(udb, QStringLiteral("SELECT count(*) AS cnt FROM BANKCODE WHERE ID = ?"), {bank});
    bool missing = q.next() && q.value(0).toInt() == 0;
    q.finish();
    if (missing) {
      exec(udb,
           QStringLiteral("INSERT INTO BANKCODE (ID, NAME, Chk100, ChkBankNo, MONEYLAW, JUMINCHECK, SENDVERSION) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {bank, QStringLiteral("새마을금고"), 1, 0, 0, 0, QStringLiteral("0")});
      note(QStringLiteral("BankCode 은행 45 새마을금고 추가"));
      DbTable::noteExternalWrite(QStringLiteral("BankCode"));
    }
    q = exec(udb, QStringLiteral("SELECT count(*) AS cnt FROM FBCodes WHERE BankID = ?"), {bank});
    missing = q.next() && q.value(0).toInt() == 0;
    q.finish();
    if (missing) {
      exec(udb, QStringLiteral("INSERT INTO FBCodes (BankID, Kind, ID, Name) VALUES (?, ?, ?, ?)"),
           {bank, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("수납대행")});
      note(QStringLiteral("FBCodes 은행 45 코드 A/B 수납대행 추가"));
      DbTable::noteExternalWrite(QStringLiteral("FBCodes"));
    }
    return true;
  } catch (const DbError& e) {
    note(QStringLiteral("오류: ") + e.text());
    return false;
  }
}

// Only the main alias is reopened; the update alias keeps its connection. A table whose tag is
// nonzero stays closed. The first error is kept and later ones are dropped. If the connection
// itself fails, no table is opened and the user is shown the error box.
bool TFbDM::ReopenAllTables() {
  QString firstError;
  for (auto& t : tables_) t->close();
  queryStatus_.reset();
  try {
    QSqlDatabase main = db();
    main.close();
    openConnection(kAlias, databasePath());
  } catch (const DbError& e) {
    firstError = e.text();
  }
  if (firstError.isEmpty()) {
    for (auto& t : tables_) {
      if (t->tag != 0) continue;
      try {
        t->open();
      } catch (const DbError& e) {
        if (firstError.isEmpty()) firstError = e.text();
      }
    }
  }
  DbTable::noteExternalWrite();
  if (!firstError.isEmpty()) {
    ErrorBox(QStringLiteral("자료를 사용할수가 없습니다.\r\rPC를 재시작한 후 자료 재정리를 수행하여 주십시오.\r\r"
                            "자료 재정리후에도 정상적으로 실행되지 않으면 고객센터로 연락하여 주십시오.\r\r\r"
                            "오류내용 : \r") +
             firstError);
    return false;
  }
  return true;
}

// Only SQLite connections have a WAL to checkpoint, so server connections and closed aliases are
// skipped.
void TFbDM::FlushAllTables() {
  // Every post is committed at once; the checkpoint moves the committed
  // pages from the log into Orvan.db. A passive one never waits for a
  // statement still reading on the other connection (a full one would sit
  // out the whole busy timeout at every save); the backup closes the
  // database first, which completes the checkpoint.
  for (const QString& alias : {kAlias, kUpdateAlias}) {
    QSqlDatabase d = QSqlDatabase::database(alias, false);
    if (!d.isOpen() || IsPostgres(d)) continue;
    QSqlQuery q(d);
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
  }
}

// -1 when the mark could not be read.
qint64 TFbDM::DataVersion() { return ServerDataVersion(db()); }

// Load counts are taken before any refresh. Refreshing a master can reload its details, which
// raises their count, so a detail whose count has moved is skipped. Tables that had a filter are
// only unfiltered here, and closed tables are not touched. A failing table makes the result false,
// and the loop goes on to the rest.
bool TFbDM::ResetDataModule() {
  bool ok = true;
  // A detail whose master reloaded it while the reset went on is current
  // already: the lines of a large batch are read once, not twice.
  std::vector<quint64> loads;
  loads.reserve(tables_.size());
  for (auto& t : tables_) loads.push_back(t->loadCount());
  for (size_t i = 0; i < tables_.size(); ++i) {
    DbTable& t = *tables_[i];
    t.clearDataSourceHooks();
    try {
      bool wasFiltered = t.filtered() || !t.filter().isEmpty();
      t.clearFilter();
      if (t.isOpen() && !wasFiltered && t.loadCount() == loads[i]) t.refresh();
    } catch (const DbError&) {
      ok = false;
    }
  }
  return ok;
}

namespace {

// The send state is recorded in one transaction: either every row moves
// on or none does. The data module is reset either way.
template <typename Statements>
bool markInOneTransaction(TFbDM& dm, Statements&& statements) {
  // Uses the main connection. A DbError from any statement skips the commit, and the result is
  // false.
  QSqlDatabase d = dm.db();
  bool ok = true;
  try {
    DbTransaction tx(d);
    statements(d);
    tx.commit();
  } catch (const DbError&) {
    ok = false;
  }
  // Reported as written whether or not the commit went through, so caches reload either way.
  DbTable::noteExternalWrite();
  if (!ok) WarnBox(QStringLiteral("송신상태를 기록할 수 없습니다."));
  dm.ResetDataModule();
  return ok;
}

}  // namespace

namespace {

// The update that advances one row (its rowid the first parameter) as the
// business of its table says; the states follow as parameters.
struct Marking {
  // sql is the UPDATE text; states fills ?2 onwards.
  QString sql;
  QVariantList states;
};

// ?1 is the rowid, then the target state if there is one, then the from states. For example, to=3
// with from={1,4} gives states [3,1,4] and "SET "C" = ?2 WHERE "C" IN (?3, ?4)". Without a target
// the column is incremented and the from states take ?2 and ?3. The rowid test is added only for
// oneRow.
Marking markingOf(const SentTransition& t, bool oneRow) {
  const QString table = QLatin1Char('"') + t.table + QLatin1Char('"');
  const QString column = QLatin1Char('"') + t.column + QLatin1Char('"');
  QVariantList states;
  QString to;
  if (t.to.isValid()) {
    to = QStringLiteral("?2");
    states << t.to;
  } else {
    to = column + QStringLiteral(" + 1");
  }
  QStringList from;
  for (const QVariant& v : t.from) {
    states << v;
    from << QStringLiteral("?%1").arg(states.size() + 1);
  }
  QString sql = QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 IN (%5)")
                    .arg(table, column, to, column, from.join(QStringLiteral(", ")));
  if (oneRow) sql += QStringLiteral(" AND rowid = ?1");
  return {sql, states};
}

}  // namespace

// Advances every row of every business's transition tables whose state is one of the from states,
// with no rowid test.
bool TFbDM::MarkSent() {
  return markInOneTransaction(*this, [](QSqlDatabase& d) {
    for (const BusinessDescriptor& b : Businesses())
      for (const SentTransition& t : b.sentTransitions) {
        const Marking m = markingOf(t, false);
        SqlStatement st(d, m.sql);
        st.bind(0, QVariant());
        for (int i = 0; i < m.states.size(); ++i) st.bind(i + 1, m.states[i]);
        st.step();
      }
  });
}

bool TFbDM::MarkSent(const SentRows& sent) { return MarkSent(sent, {}); }

// alsoInTransaction runs first in the same transaction, so its writes commit or fail together with
// the state changes. A table with no transition throws, which moves no row at all.
bool TFbDM::MarkSent(const SentRows& sent, const std::function<void(QSqlDatabase&)>& alsoInTransaction) {
  return markInOneTransaction(*this, [&](QSqlDatabase& d) {
    if (alsoInTransaction) alsoInTransaction(d);
    for (auto it = sent.rows.constBegin(); it != sent.rows.constEnd(); ++it) {
      const SentTransition* t = SentTransitionOf(it.key());
      if (!t) throw DbError(DbError::BadValue, it.key() + QStringLiteral(": 송신 상태를 기록하는 테이블이 아닙니다."));
      const Marking m = markingOf(*t, true);
      // Prepared once per table with the state values bound. Only the rowid is rebound for each
      // row, and reset(false) keeps the other bindings.
      SqlStatement st(d, m.sql);
      for (int i = 0; i < m.states.size(); ++i) st.bind(i + 1, m.states[i]);
      for (qint64 rowid : it.value()) {
        st.bindInt(0, rowid);
        st.step();
        st.reset(false);
      }
    }
  });
}

// Checked in two steps. If the global write generation has not moved, every list is current;
// otherwise each list reloads only when its own table's generation has moved.
TFbDM::Lookups& TFbDM::lookups() {
  Lookups& l = *lookups_;
  // Nothing was written anywhere since the last look: every list is current.
  if (l.globalGen == DbTable::writeGeneration()) return l;
  l.globalGen = DbTable::writeGeneration();
  auto load = [this](quint64& stamp, const QString& tableName, auto&& fill) {
    quint64 now = DbTable::writeGeneration(tableName);
    // The stamp is set even when the table is missing or the read failed. The list then stays as
    // it is until that table is written again.
    if (stamp == now) return;
    try {
      if (TableExists(db(), tableName)) fill();
    } catch (const DbError&) {
      // Display fields never raise: a table that cannot be read finds nothing.
    }
    stamp = now;
  };
  load(l.codesGen, QStringLiteral("FBCodes"), [&] {
    l.codes.clear();
    // The recent slots can hold names from the old code list, so they are emptied along with it.
    for (Lookups::Recent& r : l.recent) r = Lookups::Recent{};
    QSqlQuery q = exec(db(), QStringLiteral("SELECT BankID, Kind, ID, Name FROM FBCodes"));
    while (q.next())
      l.codes[rtrim(q.value(0).toString())][rtrim(q.value(1).toString())].insert(rtrim(q.value(2).toString()),
                                                                                  q.value(3).toString());
  });
  load(l.banksGen, QStringLiteral("BankCode"), [&] {
    l.banks.clear();
    QSqlQuery q = exec(db(), QStringLiteral("SELECT ID, Name FROM BankCode"));
    while (q.next()) l.banks.insert(rtrim(q.value(0).toString()), q.value(1).toString());
  });
  load(l.kigwanGen, QStringLiteral("KiGwan"), [&] {
    l.kigwanNames.clear();
    // Because only the first name per id is kept, this ordering decides which row of a repeated
    // institution id gives the name.
    QSqlQuery q = exec(db(), QStringLiteral("SELECT KiGwanID, KiGwanName FROM KiGwan ORDER BY Part, KiGwanID, rowid"));
    while (q.next()) {
      int id = q.value(0).toInt();
      if (!l.kigwanNames.contains(id)) l.kigwanNames.insert(id, q.value(1).toString());
    }
  });
  load(l.workGen, QStringLiteral("CodeP"), [&] {
    l.workKinds.clear();
    QSqlQuery q = exec(db(), QStringLiteral("SELECT ID, Name FROM CodeP"));
    while (q.next()) l.workKinds.insert(rtrim(q.value(0).toString()), q.value(1).toString());
  });
  return l;
}

// The recent slot is compared on the untrimmed inputs before any hashing. A miss looks in the
// row's bank, then in bank "00". If neither has the code, the code itself is returned, so bank
// "21", kind "G", code "07" unknown everywhere shows "07".
QString TFbDM::CodeName(const QString& bankId, const QString& kind, const QString& code) {
  Lookups& l = lookups();
  Lookups::Recent& recent = l.recent[(kind.isEmpty() ? 0 : kind.front().unicode()) % std::size(l.recent)];
  if (recent.valid && recent.code == code && recent.kind == kind && recent.bank == bankId) return recent.name;
  const QString k = rtrim(kind), c = rtrim(code);
  const QString* found = l.code(rtrim(bankId), k, c);
  if (!found) found = l.code(QStringLiteral("00"), k, c);
  recent = {true, bankId, kind, code, found ? *found : code};
  return recent.name;
}

// Empty for an unknown bank.
QString TFbDM::BankName(const QString& bankId) { return lookups().banks.value(rtrim(bankId)); }
bool TFbDM::BankExists(const QString& bankId) { return lookups().banks.contains(rtrim(bankId)); }

// Falls back to the "00" codes when the bank has none of this kind. The ids are used untrimmed
// here, unlike in CodeName. Returns the number of items added.
int TFbDM::FillCodeBox(const QString& bankId, const QString& kind, CodeBox& combo) {
  combo.clearItems();
  QString bank = bankId;
  QSqlQuery q = exec(db(), QStringLiteral("SELECT count(*) FROM FBCodes WHERE BankID = ? AND Kind = ?"), {bank, kind});
  if (!q.next() || q.value(0).toInt() == 0) bank = QStringLiteral("00");
  q.finish();
  q = exec(db(), QStringLiteral("SELECT Name, ID FROM FBCodes WHERE BankID = ? AND Kind = ? ORDER BY BankID, Kind, ID"),
           {bank, kind});
  int n = 0;
  while (q.next()) {
    combo.addItem(q.value(0).toString(), q.value(1).toString());
    ++n;
  }
  combo.setValueMode(true);
  return n;
}

// One placeholder per bank, with Part bound as "1". LIMIT 1 makes each query an existence test
// over that group of banks.
TFbDM::InstitutionBanks TFbDM::HasInstitutionOfBanks() {
  auto any = [this](const QVariantList& banks) {
    QStringList marks;
    for (int i = 0; i < banks.size(); ++i) marks << QStringLiteral("?");
    QVariantList values = {QStringLiteral("1")};
    values << banks;
    QSqlQuery q = exec(db(),
                       QStringLiteral("SELECT 1 FROM KiGwan WHERE Part = ? AND BankID IN (%1) LIMIT 1")
                           .arg(marks.join(QLatin1Char(','))),
                       values);
    return q.next();
  };
  InstitutionBanks r;
  r.bank202224 = any({QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24")});
  r.bank21 = any({QStringLiteral("21")});
  r.bank04 = any({QStringLiteral("04")});
  return r;
}

// Max over an empty table is NULL, which toInt reads as 0, so the first id is 1. A maximum of 41
// gives 42.
int TFbDM::NextTradeIcheId() {
  QSqlQuery q = exec(db(), QStringLiteral("SELECT Max(ID) FROM TradeIche"));
  return (q.next() ? q.value(0).toInt() : 0) + 1;
}

// Each entry is "corcode=bankid", split again by BankOfInstitution.
void TFbDM::ReloadInstitutionBankList() {
  institutionBanks_.clear();
  QSqlQuery q = exec(db(), QStringLiteral("select corcode, bankid from kigwan "));
  while (q.next()) institutionBanks_ << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
}

// Splits at the first '='. The institution code is compared case-insensitively, the first matching
// entry wins, and an unknown code gives empty.
QString TFbDM::BankOfInstitution(const QString& corCode) const {
  for (const QString& line : institutionBanks_) {
    int eq = line.indexOf(QLatin1Char('='));
    if (line.left(eq).compare(corCode, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
  }
  return {};
}

// For "AuthType", value 0, 1 or 2 picks a type label and the institutions with that type are
// counted; any other value counts those whose type equals the empty label. For any other name,
// value is taken as a CorCode, and the type of its first institution in Part, KiGwanID order is
// returned.
QString TFbDM::EvidenceTypeQuery(const QString& name, const QString& value) {
  if (name == QLatin1String("AuthType")) {
    QString type;
    if (value == QLatin1String("0"))
      type = QStringLiteral("제출");
    else if (value == QLatin1String("1"))
      type = QStringLiteral("일부면제");
    else if (value == QLatin1String("2"))
      type = QStringLiteral("면제");
    QSqlQuery q = exec(db(), QStringLiteral("select count(*) from KiGwan where AUTHSENDTYPE = ?"), {type});
    return QString::number(q.next() ? q.value(0).toInt() : 0);
  }
  QSqlQuery q = exec(db(), QStringLiteral("select AUTHSENDTYPE from KiGwan where CorCode = ? ORDER BY Part, KiGwanID"),
                     {value});
  return q.next() ? q.value(0).toString() : QString();
}

// The query is prepared once and reused for every line shown; it goes when the connections close.
// Dashes are removed from the account number before the match. When several rows match, the last
// one decides. A failed exec counts as not found.
QString TFbDM::ConsentStatusText(const QString& corCode, const QString& bankId, const QString& accountNo,
                                 const QString& payerNo) {
  if (!queryStatus_) {
    queryStatus_ = std::make_unique<QSqlQuery>(db());
    queryStatus_->setForwardOnly(true);
    queryStatus_->prepare(
        QStringLiteral("SELECT Status FROM TONGREGISTER WHERE GIGANID = :GIGANID AND BANKCD = :BANKCD"
                       " AND BANKNO = :BANKNO AND NAPBUNO = :NAPBUNO"));
  }
  QSqlQuery& q = *queryStatus_;
  q.bindValue(QStringLiteral(":GIGANID"), corCode.trimmed());
  q.bindValue(QStringLiteral(":BANKCD"), bankId.trimmed());
  q.bindValue(QStringLiteral(":BANKNO"), QString(accountNo).remove(QLatin1Char('-')));
  q.bindValue(QStringLiteral(":NAPBUNO"), payerNo.trimmed());
  bool found = false;
  int status = -1;
  if (q.exec()) {
    while (q.next()) {
      found = true;
      // A null status becomes -1. It counts as found but is shown with the unregistered label and
      // raises the warning.
      status = q.value(0).isNull() ? -1 : q.value(0).toInt();
    }
  }
  q.finish();
  if (!found) {
    ConsentWarning = kConsentWarningText;
    return QStringLiteral("미등록");
  }
  // Counted on every call, so each time the lines are redrawn they are counted again.
  if (status >= 0 && status <= 7) ++ConsentCounters[status];
  if (status != 2) ConsentWarning = kConsentWarningText;
  return ConsentText(status);
}

// Skipped while a line is being edited or inserted, and when no batch row is current. It can only
// raise ConsentWarning, never clear it. Lines are compared with the registered displaybankno, not
// with the stripped account number.
void TFbDM::CheckUnconsentedLines() {
  if (!ConsentCheckApplies) return;
  DbTable& lines = tblTranSub();
  if (lines.state() == DbTable::Edit || lines.state() == DbTable::Insert) return;
  DbTable& batch = tblTrans();
  if (!batch.isOpen() || batch.recNo() < 0) return;
  // Column by column: joined texts would let "1"+"23" match "12"+"3".
  QSqlQuery q = exec(db(),
                     QStringLiteral("SELECT 1 FROM TranSub s WHERE s.TransID = ? AND NOT EXISTS ("
                                    " SELECT 1 FROM TongRegister t WHERE t.status = 2 AND t.giganid = ?"
                                    " AND t.bankcd = s.BankId AND t.displaybankno = s.BankNo"
                                    " AND t.napbuno = s.NapbuNo) LIMIT 1"),
                     {batch.value(QStringLiteral("ID")), batch.text(QStringLiteral("CorCode"))});
  if (q.next()) ConsentWarning = kConsentWarningText;
}

// Exceptions are swallowed so that a failed check never breaks the table event it rides on.
void TFbDM::attachLineConsentHook() {
  tblTranSub().eventHook = [this](DbTable&, DbTable::Event e) {
    switch (e) {
      case DbTable::AfterOpen:
      case DbTable::AfterInsert:
      case DbTable::AfterEdit:
      case DbTable::AfterPost:
      case DbTable::AfterDelete:
        try {
          CheckUnconsentedLines();
        } catch (const DbError&) {
        }
        break;
      default: break;
    }
  };
}

// Each table's calculated-field names have to match the names its handler fills through setField.
// baseNames adds BankName and Stat where the table's definition has BankID or State.
void TFbDM::AttachCalcHandlers() {
  // The base rule, also run at the end of every handler.
  auto base = [this](CalcRow& cr) {
    // BankName is set only when BankID is a stored column. Lines whose bank comes from the batch
    // get their codes through masterBank instead.
    if (cr.table.col(QStringLiteral("BankID")) >= 0 && cr.table.col(QStringLiteral("BankID")) < cr.table.columnCount())
      setField(cr, QStringLiteral("BankName"), BankName(cr.value(QStringLiteral("BankID")).toString()));
    int st = cr.table.col(QStringLiteral("State"));
    if (st >= 0 && st < cr.table.columnCount() && cr.value(st).isValid())
      setField(cr, QStringLiteral("Stat"), StateText(cr.value(st).toInt()));
  };
  // A row without KiGwanID gets an empty name rather than the name stored for id 0.
  auto kigwanName = [this](CalcRow& cr) {
    QVariant id = cr.value(QStringLiteral("KiGwanID"));
    setField(cr, QStringLiteral("KiGwanName"), id.isValid() ? lookups().kigwanNames.value(id.toInt()) : QString());
  };
  auto baseNames = [](DbTable& t, QStringList names) {
    const TableDef* def = FindTableDef(t.tableName());
    if (def && def->hasColumn(QStringLiteral("BankID")) && !names.contains(QStringLiteral("BankName")))
      names << QStringLiteral("BankName");
    if (def && def->hasColumn(QStringLiteral("State"))) names << QStringLiteral("Stat");
    return names;
  };

  // Batch tables look up the A and B codes under their own BankID.
  for (const char* name : {"Trans", "Cms", "GBank"}) {
    DbTable& t = table(QString::fromLatin1(name));
    t.setCalcFields(baseNames(t, {QStringLiteral("AName"), QStringLiteral("BName"), QStringLiteral("KiGwanName")}),
                    [this, base, kigwanName](CalcRow& cr) {
                      QString bank = cr.value(QStringLiteral("BankID")).toString();
                      setField(cr, QStringLiteral("AName"),
                               CodeName(bank, QStringLiteral("A"), cr.value(QStringLiteral("CodeA")).toString()));
                      setField(cr, QStringLiteral("BName"),
                               CodeName(bank, QStringLiteral("B"), cr.value(QStringLiteral("CodeB")).toString()));
                      kigwanName(cr);
                      base(cr);
                    });
  }

  // Line tables look up their codes under the batch's bank. FName exists only where the definition
  // has CodeF. cStatus belongs only to TranSub and is filled only while both consent flags are
  // set.
  for (const char* name : {"TranSub", "CmsSub", "GBankSub"}) {
    DbTable& t = table(QString::fromLatin1(name));
    const TableDef* def = FindTableDef(t.tableName());
    QStringList names;
    bool hasF = def->hasColumn(QStringLiteral("CodeF"));
    bool isTransfer = t.tableName() == QLatin1String("TranSub");
    if (hasF) names << QStringLiteral("FName");
    names << QStringLiteral("GName") << QStringLiteral("HName") << QStringLiteral("DName");
    if (isTransfer) names << QStringLiteral("cStatus");
    t.setCalcFields(baseNames(t, names), [this, base, hasF, isTransfer](CalcRow& cr) {
      QString bank = masterBank(cr.table, cr);
      if (hasF)
        setField(cr, QStringLiteral("FName"),
                 CodeName(bank, QStringLiteral("F"), cr.value(QStringLiteral("CodeF")).toString()));
      setField(cr, QStringLiteral("GName"),
               CodeName(bank, QStringLiteral("G"), cr.value(QStringLiteral("CodeG")).toString()));
      setField(cr, QStringLiteral("HName"),
               CodeName(bank, QStringLiteral("H"), cr.value(QStringLiteral("CodeH")).toString()));
      setField(cr, QStringLiteral("DName"),
               CodeName(bank, QStringLiteral("D"), cr.value(QStringLiteral("CodeD")).toString()));
      if (isTransfer && ConsentCheckApplies && ShowConsentStatus) {
        const DbTable* batch = cr.table.master();
        QString corCode = batch && batch->isOpen() ? batch->text(QStringLiteral("CorCode")) : QString();
        try {
          setField(cr, QStringLiteral("cStatus"),
                   ConsentStatusText(corCode, cr.value(QStringLiteral("BankID")).toString(),
                                     cr.value(QStringLiteral("Bankno")).toString(),
                                     cr.value(QStringLiteral("NapbuNo")).toString().trimmed()));
        } catch (const DbError&) {
        }
      }
      base(cr);
    });
  }

  // Only the base rule: bank name and state text.
  for (const char* name : {"Recv", "Note"}) {
    DbTable& t = table(QString::fromLatin1(name));
    t.setCalcFields(baseNames(t, {}), base);
  }

  // Each of the kinds J, D and K fills "<kind>Name" from the column "Code<kind>".
  tblRecvSub().setCalcFields(baseNames(tblRecvSub(), {QStringLiteral("JName"), QStringLiteral("DName"),
                                                      QStringLiteral("KName")}),
                             [this, base](CalcRow& cr) {
                               QString bank = masterBank(cr.table, cr);
                               for (const char* k : {"J", "D", "K"}) {
                                 QString kind = QString::fromLatin1(k);
                                 setField(cr, kind + QStringLiteral("Name"),
                                          CodeName(bank, kind, cr.value(QStringLiteral("Code") + kind).toString()));
                               }
                               base(cr);
                             });

  // The names are given directly and base is not run, so this table gets no Stat field.
  tblNoteSub().setCalcFields(
      {QStringLiteral("BankName"), QStringLiteral("GBankName"), QStringLiteral("LName"), QStringLiteral("MName")},
      [this](CalcRow& cr) {
        QString bank = masterBank(cr.table, cr);
        setField(cr, QStringLiteral("BankName"), BankName(cr.value(QStringLiteral("BankID")).toString()));
        setField(cr, QStringLiteral("GBankName"), BankName(cr.value(QStringLiteral("GBankID")).toString()));
        setField(cr, QStringLiteral("LName"),
                 CodeName(bank, QStringLiteral("L"), cr.value(QStringLiteral("CodeL")).toString()));
        setField(cr, QStringLiteral("MName"),
                 CodeName(bank, QStringLiteral("M"), cr.value(QStringLiteral("CodeM")).toString()));
      });

  // Shared by the bank table and Table1, which show the same three flag texts.
  auto bankCodeHandler = [](CalcRow& cr) {
    setField(cr, QStringLiteral("Chk100Text"),
             cr.value(QStringLiteral("Chk100")).toBool() ? QStringLiteral("100 바이트 포맷 적용")
                                                         : QStringLiteral("80 바이트 포맷 적용"));
    setField(cr, QStringLiteral("ChkJuminText"),
             cr.value(QStringLiteral("ChkJumin")).toBool() ? QStringLiteral("●") : QStringLiteral("×"));
    setField(cr, QStringLiteral("ChkBankNoText"),
             cr.value(QStringLiteral("ChkBankNo")).toBool() ? QStringLiteral("●") : QStringLiteral("×"));
  };
  const QStringList bankFields = {QStringLiteral("Chk100Text"), QStringLiteral("ChkJuminText"),
                                  QStringLiteral("ChkBankNoText")};
  tblBankCode().setCalcFields(bankFields, bankCodeHandler);
  Table1().setCalcFields(bankFields, bankCodeHandler);

  // PartName comes from the work kinds, keyed by the trimmed Part.
  tblKiGwan().setCalcFields({QStringLiteral("BankName"), QStringLiteral("PartName")}, [this](CalcRow& cr) {
    setField(cr, QStringLiteral("BankName"), BankName(cr.value(QStringLiteral("BankID")).toString()));
    setField(cr, QStringLiteral("PartName"),
             lookups().workKinds.value(rtrim(cr.value(QStringLiteral("Part")).toString())));
  });

  // Bank "00" shows the all-banks label, and a bank without a name shows its id.
  tblCodes().setCalcFields({QStringLiteral("BankName")}, [this](CalcRow& cr) {
    if (!tblBankCode().isOpen()) return;
    QString bank = rtrim(cr.value(QStringLiteral("BankID")).toString());
    if (bank == QLatin1String("00")) {
      setField(cr, QStringLiteral("BankName"), QStringLiteral("모든은행"));
      return;
    }
    auto it = lookups().banks.constFind(bank);
    setField(cr, QStringLiteral("BankName"), it != lookups().banks.cend() ? *it : bank);
  });

  // Gubun 1 to 3 each have a label; anything else shows blank.
  tblTrade().setCalcFields(baseNames(tblTrade(), {QStringLiteral("KiGwanName"), QStringLiteral("GubunName")}),
                           [base, kigwanName](CalcRow& cr) {
                             kigwanName(cr);
                             QString g = cr.value(QStringLiteral("Gubun")).toString().trimmed();
                             QString text = g == QLatin1String("1")   ? QStringLiteral("납품대금지급")
                                            : g == QLatin1String("2") ? QStringLiteral("수금(일괄)")
                                            : g == QLatin1String("3") ? QStringLiteral("외상매출수금")
                                                                      : QString();
                             setField(cr, QStringLiteral("GubunName"), text);
                             base(cr);
                           });

  // Shared by the three detail tables whose only code is H, looked up under the master's bank.
  auto hName = [this, base](CalcRow& cr) {
    setField(cr, QStringLiteral("HName"),
             CodeName(masterBank(cr.table, cr), QStringLiteral("H"), cr.value(QStringLiteral("CodeH")).toString()));
    base(cr);
  };
  for (const char* name : {"TradeSub", "TradeIcheSub", "CHBTradeSub"}) {
    DbTable& t = table(QString::fromLatin1(name));
    t.setCalcFields(baseNames(t, {QStringLiteral("HName")}), hName);
  }

  // A blank Gubun leaves GubunK untouched. 2 and 3 have labels, and any other value clears it.
  tblTradeIche().setCalcFields({QStringLiteral("GubunK")}, [](CalcRow& cr) {
    QString g = cr.value(QStringLiteral("GuBun")).toString().trimmed();
    if (g.isEmpty()) return;
    setField(cr, QStringLiteral("GubunK"),
             g == QLatin1String("2")   ? QStringLiteral("자금이체")
             : g == QLatin1String("3") ? QStringLiteral("상환")
                                       : QString());
  });

  for (const char* name : {"CTrade", "CHBTrade", "Purchase"}) {
    DbTable& t = table(QString::fromLatin1(name));
    t.setCalcFields(baseNames(t, {QStringLiteral("KiGwanName")}), [base, kigwanName](CalcRow& cr) {
      kigwanName(cr);
      base(cr);
    });
  }

  // Result is looked up as kind E of bank 21 through CodeName, so it falls back to the "00" codes
  // and shows the code itself when it is unknown.
  tblCTradeSub().setCalcFields(baseNames(tblCTradeSub(), {QStringLiteral("GubunName"), QStringLiteral("ResultName")}),
                               [this, base](CalcRow& cr) {
                                 QString g = cr.value(QStringLiteral("Gubun")).toString().trimmed();
                                 setField(cr, QStringLiteral("GubunName"),
                                          g == QLatin1String("1")   ? QStringLiteral("현금")
                                          : g == QLatin1String("2") ? QStringLiteral("어음")
                                                                    : QString());
                                 setField(cr, QStringLiteral("ResultName"),
                                          CodeName(QStringLiteral("21"), QStringLiteral("E"),
                                                   cr.value(QStringLiteral("Result")).toString()));
                                 base(cr);
                               });

  // Kind P of bank 21 is looked up directly, without the "00" fallback or the recent slots. An
  // unknown result shows blank rather than the code.
  tblPurchaseSub().setCalcFields(baseNames(tblPurchaseSub(), {QStringLiteral("ResultName")}),
                                 [this, base](CalcRow& cr) {
                                   Lookups& l = lookups();
                                   const QString* name = l.code(QStringLiteral("21"), QStringLiteral("P"),
                                                                rtrim(cr.value(QStringLiteral("Result")).toString()));
                                   setField(cr, QStringLiteral("ResultName"), name ? *name : QString());
                                   base(cr);
                                 });

  tblCoInfo().setCalcFields({QStringLiteral("BankName")}, [this](CalcRow& cr) {
    setField(cr, QStringLiteral("BankName"), BankName(cr.value(QStringLiteral("BankID")).toString()));
  });

  // The business number is formatted on its byte form and converted back to text for display.
  auto bizNo = [](const DbTable&, int, const QVariant& v) { return Text(FormatBizNo(Bytes(v.toString()))); };
  tblPurchaseSub().setDisplayFunction(QStringLiteral("SaupNo"), bizNo);
  tblCoInfo().setDisplayFunction(QStringLiteral("SaupNo"), bizNo);
  // The account hyphenated for the row's bank; a number the library has no
  // form for is shown as stored rather than as nothing.
  auto account = [](const DbTable& t, int row, const QVariant& v) {
    QString stored = v.toString();
    // A blank number is returned as stored, without asking the library.
    if (stored.trimmed().isEmpty()) return stored;
    QString shown = HyphenateAccountNo(t.valueAt(row, QStringLiteral("BankID")).toString(), stored);
    return shown.isEmpty() ? stored : shown;
  };
  tblPurchaseSub().setDisplayFunction(QStringLiteral("BankNo"), account);
  tblCoInfo().setDisplayFunction(QStringLiteral("BankNo"), account);
}

}  // namespace orvan
