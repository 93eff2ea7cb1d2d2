// The single-copy rule guards a data folder: a copy of the program on
// another folder (another office's, a test's) starts beside it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/process.h"

namespace orvan {
namespace {

TEST(FolderLock, OneCopyPerFolderWhateverPathNamesIt) {
  QTemporaryDir a, b;
  ASSERT_TRUE(a.isValid() && b.isValid());
  ASSERT_TRUE(QFile::link(a.path(), b.path() + QStringLiteral("/alias")));
  const QString nameA = FolderLockName(QStringLiteral("OrvanTest"), a.path() + QStringLiteral("/Data/"));
  // The same folder through a symbolic link, with other separators.
  EXPECT_EQ(FolderLockName(QStringLiteral("OrvanTest"), a.path() + QStringLiteral("//Data")),
            nameA);
  QDir(a.path()).mkpath(QStringLiteral("Data"));
  EXPECT_EQ(FolderLockName(QStringLiteral("OrvanTest"), b.path() + QStringLiteral("/alias/Data")),
            FolderLockName(QStringLiteral("OrvanTest"), a.path() + QStringLiteral("/Data")));
  const QString nameB = FolderLockName(QStringLiteral("OrvanTest"), b.path() + QStringLiteral("/Data"));
  EXPECT_NE(nameA, nameB);

  const QString held = FolderLockName(QStringLiteral("OrvanTest"), a.path() + QStringLiteral("/Data"));
  InstanceLock first(held);
  ASSERT_TRUE(first.tryLock());
  InstanceLock sameFolder(held);
  EXPECT_TRUE(sameFolder.heldElsewhere());
  InstanceLock otherFolder(nameB);
  EXPECT_FALSE(otherFolder.heldElsewhere());
  EXPECT_TRUE(otherFolder.tryLock());
}

}  // namespace
}  // namespace orvan
