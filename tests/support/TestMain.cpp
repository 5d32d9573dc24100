// The main of every test program: a Qt application object for the event loop, a
// private configuration folder so that no test touches the user's settings, and a
// check that no test sent a datagram outside loopback.
#include "platform/LoopbackFence.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#ifdef GLOWMERE_GUI_TEST
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {
class LoopbackFenceCheck final : public ::testing::Environment
{
public:
    void TearDown() override
    {
        EXPECT_EQ(LoopbackFence::refusedCount(), 0u)
            << "a test sent datagrams outside 127.0.0.0/8; the fence refused them";
    }
};
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir configHome;
    if (!configHome.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());

    TestApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new LoopbackFenceCheck);
    return RUN_ALL_TESTS();
}
