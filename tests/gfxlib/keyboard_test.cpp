// SPDX-License-Identifier: MIT
// The keyboard entries: results at any time, the status word kept.
#include "tests/gfxlib/fixture.h"

namespace gfxtest {
namespace {

TEST_F(Gfx, ReadKeyGivesOrdinaryAndExtendedCodes) {
  // Six bytes make four keys. A zero byte announces an extended key, whose code is 0x100 plus the
  // next byte: 00 48 gives 0x0148 and 00 00 gives 0x0100.
  with_keys({'z', 0x00, 0x48, 'Z', 0x00, 0x00});
  std::vector<uint16_t> codes(4, kSentinel);
  run([&] {
    for (auto& c : codes) gd_read_key(&c);
  });
  EXPECT_EQ(codes, (std::vector<uint16_t>{0x007A, 0x0148, 0x005A, 0x0100}));
}

// Two polls in a row must both report the single key, and the read must still find it. Only after
// that read does the poll give 0.
TEST_F(Gfx, KeyReadyDoesNotConsumeTheKey) {
  with_keys({'q'});
  uint16_t first = kSentinel, second = kSentinel, key = kSentinel, after = kSentinel;
  run([&] {
    gd_key_ready(&first);
    gd_key_ready(&second);
    gd_read_key(&key);
    gd_key_ready(&after);
  });
  EXPECT_EQ(first, 0xFFFF);
  EXPECT_EQ(second, 0xFFFF);
  EXPECT_EQ(key, 'q');
  EXPECT_EQ(after, 0x0000);
}

TEST_F(Gfx, KeyboardEntriesStoreTheStatusUnchanged) {
  with_keys({'a', 'b', 'c'});
  uint16_t word = 0;
  run([&] {
    // Before any initialisation: results, and no location to store to.
    gd_key_ready(&word);
    EXPECT_EQ(word, 0xFFFF);
    gd_read_key(&word);
    EXPECT_EQ(word, 'a');
    const uint16_t block[GD_PARAMS_WORDS] = {7, 0, 0, 0, 0};
    gd_init(GD_DEV_Z100, 0, block, &status_);
    gd_plot(640, 0);
    ASSERT_EQ(status_, GD_X_CLAMPED);
    // The sentinel tells a fresh store of the old status from a location that was simply left
    // alone.
    status_ = kSentinel;
    gd_key_ready(&word);
    EXPECT_EQ(status_, GD_X_CLAMPED) << "stored again, not reset";
    // The words not listed are zero, so the register-8 flag is off.
    const uint16_t record[GD_RESTORE_WORDS] = {7, 0, 0};
    gd_close(GD_DEV_Z100, record);
    // Refused after the close, which leaves GD_NOT_INITIALISED as the status that the next key
    // read has to store again.
    gd_clear();
    ASSERT_EQ(status_, GD_NOT_INITIALISED);
    status_ = kSentinel;
    gd_read_key(&word);
    EXPECT_EQ(word, 'b') << "after a close too";
    EXPECT_EQ(status_, GD_NOT_INITIALISED);
  });
}

// No keys are supplied, so the input is at its end: the poll reports nothing ready, and the read
// returns 0x1A without waiting.
TEST_F(Gfx, ReadKeyAtEndOfInputGivesCtrlZ) {
  uint16_t key = kSentinel, ready = kSentinel;
  run([&] {
    gd_key_ready(&ready);
    gd_read_key(&key);
  });
  EXPECT_EQ(ready, 0x0000);
  EXPECT_EQ(key, 0x001A);
}

}  // namespace
}  // namespace gfxtest
