// The sound stand-in: the player gets the file as its last argument, and
// whatever keeps the sound from playing runs the fallback instead, once.
#include "platform/SoundPlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

// Lets the player end (milliseconds; bounded).
void waitUntilQuiet(const SoundPlayer &player)
{
    // Pumps events in 10 ms slices so the player's end can be noticed, and gives up after 5000 ms
    // so a player that never ends cannot hang the test.
    QDeadlineTimer deadline(5000);
    while (player.playing() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Each test gets a fresh temporary directory holding one non-empty sound file, plus the path of a
// file that is never created there.
class Sound : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        QFile f(sound);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Four bytes make the file non-empty, which the played case's `test -s "$0"` checks.
        f.write("RIFF");
    }
    // Declared before `sound` and `missing` because their initializers call `dir.filePath`, and
    // members are built in declaration order.
    QTemporaryDir dir;
    // The blank in the name would split the path if a shell parsed it, so the played case passing
    // shows it arrived as one argument.
    const QString sound = dir.filePath(QStringLiteral("deal sound.wav"));
    const QString missing = dir.filePath(QStringLiteral("none.wav"));
};

TEST_F(Sound, WhatKeepsTheSoundFromPlayingRunsTheFallback)
{
    // With `sh -c script`, the next argument becomes `$0`, so each script sees the sound file's
    // path as `$0`.
    const QString sh = QStringLiteral("sh");
    const struct {
        const char *what;
        QString program;
        QStringList arguments;
        QString file;
        bool fallback;
    } cases[] = {
        {"played", sh, {QStringLiteral("-c"), QStringLiteral("test -s \"$0\"")}, sound, false},
        // The file's name arrives whole as the last argument.
        {"another file given",
         sh,
         {QStringLiteral("-c"), QStringLiteral("test \"$0\" = x")},
         sound,
         true},
        {"the player fails", sh, {QStringLiteral("-c"), QStringLiteral("exit 3")}, sound, true},
        {"the player crashes",
         sh,
         {QStringLiteral("-c"), QStringLiteral("kill -9 $$")},
         sound,
         true},
        {"no such player", QStringLiteral("korz-no-such-player"), {}, sound, true},
        {"no such file", sh, {QStringLiteral("-c"), QStringLiteral("true")}, missing, true},
        {"no file named", sh, {QStringLiteral("-c"), QStringLiteral("true")}, QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new player for each case, so no process or fallback from an earlier case can count
        // here.
        SoundPlayer player;
        player.setPlayer(c.program, c.arguments);
        int fallbacks = 0;
        player.play(c.file, [&] { ++fallbacks; });
        waitUntilQuiet(player);
        EXPECT_FALSE(player.playing());
        EXPECT_EQ(fallbacks, c.fallback ? 1 : 0);
    }
}

// The first player sleeps 60 s, so it is still playing when the second `play` replaces it; the
// second ends with status 0, so any fallback counted here would come from the stopped first sound.
TEST_F(Sound, ANewSoundStopsTheOneStillPlayingWithoutItsFallback)
{
    SoundPlayer player;
    int fallbacks = 0;
    player.setPlayer(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60")});
    player.play(sound, [&] { ++fallbacks; });
    EXPECT_TRUE(player.playing());
    player.setPlayer(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("true")});
    player.play(sound, [&] { ++fallbacks; });
    waitUntilQuiet(player);
    EXPECT_EQ(fallbacks, 0);

    // Ending the player ends a sound that plays, quietly too.
    {
        // Destroyed at the closing brace while its 60 s sound still plays; `processEvents`
        // afterwards lets any fallback queued by that ending run before the count is checked.
        SoundPlayer ending;
        ending.setPlayer(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60")});
        ending.play(sound, [&] { ++fallbacks; });
        EXPECT_TRUE(ending.playing());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(fallbacks, 0);
}

} // namespace
