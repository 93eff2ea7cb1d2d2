// What the evidence server reads from its connections: any bytes as an HTTP
// request, its values, its proof of the sender's key, a sealed file, and the
// store's answer to the request (the names in it must never reach outside
// the store's folder).
#include <QDirIterator>
#include <cstdlib>

#include "core.h"
#include "fuzzsupport.h"

using namespace orvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::environment();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  (void)kelvox::Open(bytes, QStringLiteral("KEY1"), QStringLiteral("SEND01"));
  (void)kelvox::DecodeParams(bytes);
  const kelvox::HttpRequest parsed = kelvox::ParseHttpRequest(bytes);
  if (parsed.headRead) {
    // A proof that holds for one key holds for no other.
    const QByteArray nonce = kelvox::CheckProof(parsed.request, QStringLiteral("KEY1"), 1'800'000'000);
    if (!nonce.isEmpty() && !kelvox::CheckProof(parsed.request, QStringLiteral("KEY2"), 1'800'000'000).isEmpty())
      std::abort();
    kelvox::ReplayGuard guard;
    (void)guard.firstUse(parsed.request.proof, 1'800'000'000);
  }
  if (parsed.state != kelvox::HttpRequest::Ready) return 0;
  const QString root = fuzz::environment().dir.path() + QStringLiteral("/store");
  const QString outside = fuzz::environment().dir.path() + QStringLiteral("/outside");
  QDir().mkpath(outside);
  const kelvox::Store store(root, [](const QString&) -> std::optional<QString> { return QStringLiteral("KEY1"); });
  (void)store.handle(parsed.request);
  // Nothing may appear beside the store.
  QDirIterator it(fuzz::environment().dir.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    const QString name = QFileInfo(it.next()).fileName();
    if (name != QLatin1String("store") && name != QLatin1String("outside")) std::abort();
  }
  if (!QDir(outside).isEmpty()) std::abort();
  return 0;
}
