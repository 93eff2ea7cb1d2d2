// The form of the NACF transfer-status query and where it goes.
#include <gtest/gtest.h>

#include "comm/ediconfig.h"
#include "comm/nacfstatus.h"
#include "platform/registry.h"
#include "testsupport.h"

using namespace orvan;

namespace {

struct FormCase {
  const char* name;
  QString login;
  QByteArray body;
};

// A login ID that holds the form's own separators, a blank or a Korean
// character must arrive as typed, and nothing may be added after the key.
TEST(NacfStatusForm, LoginIdIsEncodedAndReadBack) {
  const FormCase cases[] = {
      {"plain", QStringLiteral("ABC"), "USER_ID=ABC&SEC_KEY=5831902746"},
      {"ampersandAndBlank", QStringLiteral("A&B C"), "USER_ID=A%26B+C&SEC_KEY=5831902746"},
      {"equalsPercentPlus", QStringLiteral("x=1%+"), "USER_ID=x%3D1%25%2B&SEC_KEY=5831902746"},
      {"korean", QStringLiteral("농협"), "USER_ID=%B3%F3%C7%F9&SEC_KEY=5831902746"},
      {"keptAsIs", QStringLiteral("a-b_c.d*"), "USER_ID=a-b_c.d*&SEC_KEY=5831902746"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    const NacfStatusRequest r = BuildNacfStatusRequest(QStringLiteral("van.example:8080"), c.login);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.url.toString(), QStringLiteral("http://van.example:8080/NHB/nhb_iche.jsp"));
    const NacfStatusForm back = ParseNacfStatusForm(r.body);
    EXPECT_EQ(back.userId, c.login);
    EXPECT_EQ(back.securityKey, kNacfSecurityKey);
  }
  // Three letters: 8 + 3 + 9 + 10 bytes, no terminating byte.
  EXPECT_EQ(BuildNacfStatusRequest(QStringLiteral("h"), QStringLiteral("ABC")).body.size(), 30);
}

TEST(NacfStatusForm, DamagedEscapesAndMissingFields) {
  EXPECT_EQ(FormDecode("a%2"), QByteArray("a%2"));
  EXPECT_EQ(FormDecode("a%zz%41"), QByteArray("a%zzA"));
  const NacfStatusForm f = ParseNacfStatusForm("SEC_KEY=1&OTHER=2");
  EXPECT_TRUE(f.userId.isEmpty());
  EXPECT_EQ(f.securityKey, QByteArray("1"));
}

class NacfStatusHostTest : public test::AppFolderTest {};

TEST_F(NacfStatusHostTest, SettingThenOperatorThenLocalOperator) {
  const QString key = EdiLibraryKey() + QStringLiteral("\\Operator");
  Registry reg = Registry::user();
  // The embedded mailbox: the local operator serves the page.
  EXPECT_EQ(NacfStatusHost(), QStringLiteral("127.0.0.1:18790"));
  // A real operator: its server, on the default port.
  reg.writeString(key, QStringLiteral("Backend"), QStringLiteral("SFTP"));
  reg.writeString(key, QStringLiteral("Host"), QStringLiteral("van.example.kr"));
  EXPECT_EQ(NacfStatusHost(), QStringLiteral("van.example.kr"));
  reg.writeString(key, QStringLiteral("Host"), QString());
  EXPECT_EQ(NacfStatusHost(), QStringLiteral("127.0.0.1:18790"));
  // The setting wins over both.
  reg.writeString(key, QStringLiteral("StatusHost"), QStringLiteral(" status.example.kr:8443 "));
  EXPECT_EQ(NacfStatusHost(), QStringLiteral("status.example.kr:8443"));
  reg.writeString(key, QStringLiteral("Backend"), QStringLiteral("MAILBOX"));
  EXPECT_EQ(NacfStatusHost(), QStringLiteral("status.example.kr:8443"));
}

}  // namespace
