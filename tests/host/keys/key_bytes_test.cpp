// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "host/keys/key_bytes.h"

namespace {

using host::keys::Does;
using host::keys::Typed;

// A lone 00h makes the program take the next key as a scan code: every key
// that types 00h types it as an extended key, 0 and a scan code.
void expect_whole(const Typed& t, const std::string& what) {
  if (t.does != Does::kTypes) return;
  ASSERT_GE(t.count, 1) << what;
  if (t.bytes[0] == 0) {
    EXPECT_EQ(t.count, 2) << what;
    EXPECT_NE(t.bytes[1], 0) << what;
  } else {
    EXPECT_EQ(t.count, 1) << what;
  }
}

TEST(KeyBytes, NoKeyTypesALoneZero) {
  for (const host::keys::NamedKey& k : host::keys::kNamedKeys) expect_whole(k.typed, k.name);
  for (const host::keys::CtrlKey& k : host::keys::kCtrlKeys) expect_whole(k.typed, std::string("Ctrl-") + k.key);
  EXPECT_EQ(*host::keys::ctrl_key('@'), host::keys::extended(0x03));
  // Space and 2 stand for @; the letters in either case.
  EXPECT_EQ(host::keys::ctrl_key(' '), host::keys::ctrl_key('@'));
  EXPECT_EQ(host::keys::ctrl_key('2'), host::keys::ctrl_key('@'));
  EXPECT_EQ(host::keys::ctrl_key('a'), host::keys::ctrl_key('A'));
  EXPECT_EQ(host::keys::ctrl_key('C')->does, Does::kInterrupt);
  EXPECT_EQ(host::keys::ctrl_key('1'), nullptr);
  EXPECT_EQ(host::keys::ctrl_key('`'), nullptr);
}

}  // namespace
