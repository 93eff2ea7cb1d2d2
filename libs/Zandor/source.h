#pragma once
// Where the new files come from: a local folder acting as the operator's
// upgrade server, or a network server reached through libcurl. Either holds
// one folder per product code with "MANIFEST.INI" and the files it lists.
#include <QIODevice>
#include <QString>
#include <memory>

namespace zandor {

// Certificate: the server's certificate did not verify. Refused: the source
// or a redirect named a protocol that is not allowed.
enum class Fetch { Ok, NotFound, Unreachable, Interrupted, TooLarge, WriteFailed, Certificate, Refused };

class UpgradeSource {
 public:
  virtual ~UpgradeSource() = default;
  // Writes the product's file `name` to `out`; more than `limit` bytes is TooLarge.
  virtual Fetch fetch(const QString& product, const QString& name, QIODevice& out, qint64 limit) = 0;
};

// How a network source may be reached: HTTPS, and plain HTTP only when the
// user set it so; the server's certificate checked against the system's
// authorities or the named CA file.
struct SourcePolicy {
  bool allowHttp = false;
  QString caFile;
};

// "https://…" (or "http://…" where the policy allows it) is a network
// source, "file://…" or a path a folder; any other scheme gives nothing.
std::unique_ptr<UpgradeSource> MakeSource(const QString& location, const SourcePolicy& policy = {});

}  // namespace zandor
