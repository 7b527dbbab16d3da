/*
 * Checks the atomic write on real files in a temporary folder. A success replaces the content and
 * sets the mode asked for; a failure returns false, fills the error text and leaves the old file
 * alone. Both tests also compare the folder's whole listing, which would show a temporary left
 * behind.
 */
#include "engine/platform/AtomicFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Tools and screenshots write outside the data folder through the same atomic write.
TEST(AtomicFile, ReplacesTheFileWholeWithTheModeAskedForAndLeavesNothingBeside)
{
    const tests::TempDir scratch;
    // Longer than the new content, so writing over it without truncating would leave a tail and
    // fail the comparison.
    scratch.WriteFile("shot.png", "an older and much longer picture");
    std::string error;

    ASSERT_TRUE(engine::WriteFileAtomically(scratch.Path() / "shot.png", "new", engine::SharedFileMode, error))
        << error;

    EXPECT_EQ(scratch.ReadFile("shot.png"), "new");
    EXPECT_EQ(scratch.ModeOf("shot.png"), 0644U);
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"shot.png"}));
}

TEST(AtomicFile, AFailedWriteSaysWhyAndKeepsTheOldFile)
{
    const tests::TempDir scratch;
    scratch.WriteFile("mesh.bin", "old");
    std::string error;

    // The target is a folder: the rename over it fails after the temporary was written.
    scratch.WriteFile("mesh.bin.d/keep", "x");
    EXPECT_FALSE(engine::WriteFileAtomically(scratch.Path() / "mesh.bin.d", "new", engine::SharedFileMode, error));
    EXPECT_NE(error.find("replacing"), std::string::npos) << error;
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"mesh.bin", "mesh.bin.d", "mesh.bin.d/keep"}));

    // The parent folder does not exist, so this fails one stage earlier, and the error text must
    // tell the two stages apart.
    EXPECT_FALSE(engine::WriteFileAtomically(scratch.Path() / "missing" / "mesh.bin", "new", engine::SharedFileMode,
                                             error));
    EXPECT_NE(error.find("no temporary file"), std::string::npos) << error;
    EXPECT_EQ(scratch.ReadFile("mesh.bin"), "old");
}

} // namespace
