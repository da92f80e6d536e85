// The pictures as the program carries them: packed at compile time, unpacked
// by show_image. What lands in video memory must be the painted picture, byte
// for byte and in the order 0 to 3999, whatever the adapter.
#include <gtest/gtest.h>
#include <stdint.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "packing/unpack_bytes.h"
#include "platform/sim/pc.h"
#include "run/unpack_picture.h"
#include "run/video_target.h"
#include "screens/picture_packer.h"
#include "screens/screen_images.h"
#include "support/simulated_pc_test.h"

namespace {

struct ShownPicture {
  const char* name;
  const ScreenPicture& picture;
  const ScreenImage& painted;
  uint8_t mode;
  uint16_t segment;
};

class ShowImageTest : public SimulatedPcTest {
 protected:
  void boot_in_mode(uint8_t mode) {
    sim::MachineConfig machine = sim::default_machine();
    machine.video.mode = mode;
    boot(machine);
    choose_video_target();
  }

  // Fills the page with bytes that differ from the picture everywhere, then
  // shows it and checks after every store that exactly the bytes before it
  // have arrived.
  void expect_stored_in_order(const ShownPicture& shown) {
    const uint16_t segment = screen().displayed_segment();
    ASSERT_EQ(segment, shown.segment);
    for (uint16_t at = 0; at < kScreenImageSize; ++at) {
      screen().store(segment, at, shown.painted.bytes[at] ^ 0xFF);
    }
    uint16_t stores = 0;
    bool in_order = true;
    screen().on_change = [&] {
      const uint16_t last = stores++;
      if (last >= kScreenImageSize ||
          screen().load(segment, last) != shown.painted.bytes[last] ||
          (last + 1 < kScreenImageSize &&
           screen().load(segment, last + 1) != (shown.painted.bytes[last + 1] ^ 0xFF))) {
        in_order = false;
      }
    };
    show_image(shown.picture);
    screen().on_change = nullptr;

    EXPECT_EQ(stores, kScreenImageSize);
    EXPECT_TRUE(in_order) << "a store out of order, or a wrong byte";
    const std::vector<uint8_t> page = screen().page();
    EXPECT_TRUE(std::equal(page.begin(), page.end(), shown.painted.bytes));
  }
};

TEST_F(ShowImageTest, StoresThePaintedPictureByteAfterByte) {
  const ShownPicture cases[] = {
      {"status, colour", kStatusScreenPicture, kPaintedStatusScreen, 3, 0xB800},
      {"closing, colour", kClosingScreenPicture, kPaintedClosingScreen, 3, 0xB800},
      {"status, monochrome", kStatusScreenPicture, kPaintedStatusScreen, 7, 0xB000},
      {"closing, monochrome", kClosingScreenPicture, kPaintedClosingScreen, 7, 0xB000},
  };
  for (const ShownPicture& shown : cases) {
    SCOPED_TRACE(shown.name);
    boot_in_mode(shown.mode);
    expect_stored_in_order(shown);
  }
}

// One picture unpacked after the other, in both orders, as the run flow and
// the usage path do: the closing screen is packed as its changes to the
// status screen, and must come out whole whatever was shown before it.
TEST_F(ShowImageTest, EachPictureStandsAloneAfterTheOther) {
  boot_in_mode(3);
  const ShownPicture status = {"status", kStatusScreenPicture, kPaintedStatusScreen, 3, 0xB800};
  const ShownPicture closing = {"closing", kClosingScreenPicture, kPaintedClosingScreen, 3, 0xB800};
  for (const ShownPicture* shown : {&closing, &status, &closing, &status}) {
    SCOPED_TRACE(shown->name);
    expect_stored_in_order(*shown);
  }
}

// ------------------------------------------------------------ the packer

// Pictures that take every kind of piece at its limits: all literal, the
// longest runs, copies from near and from far.
ScreenImage picture_of(const char* kind) {
  ScreenImage picture{};
  const std::string name = kind;
  uint32_t noise = 12345;
  for (uint16_t at = 0; at < kScreenImageSize; ++at) {
    noise = noise * 1103515245 + 12345;
    const uint8_t random = static_cast<uint8_t>(noise >> 16);
    if (name == "noise") {
      picture.bytes[at] = random;
    } else if (name == "one byte") {
      picture.bytes[at] = 0xDB;
    } else if (name == "near repeats") {
      picture.bytes[at] = static_cast<uint8_t>(at % 200 < 100 ? at % 97 : random);
    } else {  // the same 700 noisy bytes again and again: far copies
      picture.bytes[at] = static_cast<uint8_t>((at % 700) * 37 ^ (at % 700) >> 3);
    }
  }
  return picture;
}

bool unpacks_to(const PackedPicture& packed, const ScreenImage& picture) {
  const ScreenImage planes = split_characters_from_attributes(picture);
  const uint8_t* unpacked = unpack_picture(packed.bytes);
  return std::equal(planes.bytes, planes.bytes + kScreenImageSize, unpacked);
}

const char* const kFixtures[] = {"noise", "one byte", "near repeats", "far repeats"};

TEST(PicturePacker, UnpackingGivesBackEveryPicture) {
  for (const char* kind : kFixtures) {
    SCOPED_TRACE(kind);
    const ScreenImage picture = picture_of(kind);
    const auto packed = std::make_unique<PackedPicture>(pack_picture(picture));
    ASSERT_LE(packed->size, kPackedCapacity);
    EXPECT_TRUE(unpacks_to(*packed, picture));
  }
}

// Each fixture packed as its changes to each other one, and unpacked over it.
TEST(PicturePacker, APictureDrawnOverAnotherKeepsWhatTheyShare) {
  for (const char* under : kFixtures) {
    for (const char* over : kFixtures) {
      SCOPED_TRACE(std::string(over) + " over " + under);
      const ScreenImage base = picture_of(under);
      ScreenImage picture = picture_of(over);
      // Half of it the picture below, so that there is something to keep.
      std::copy(base.bytes, base.bytes + kScreenImageSize / 2, picture.bytes);
      const auto packed_base = std::make_unique<PackedPicture>(pack_picture(base));
      const auto packed = std::make_unique<PackedPicture>(pack_picture(picture, &base));
      ASSERT_LE(packed->size, kPackedCapacity);
      ASSERT_TRUE(unpacks_to(*packed_base, base));
      EXPECT_TRUE(unpacks_to(*packed, picture));
    }
  }
}

// The packer takes the copies it finds: a picture of one byte is one literal
// piece and then runs of the longest length; noise stays within the room the
// packer has.
TEST(PicturePacker, TakesTheLongestRuns) {
  const auto one = std::make_unique<PackedPicture>(pack_picture(picture_of("one byte")));
  const uint16_t runs = (kScreenImageSize - 1 + kLongestCopy - 1) / kLongestCopy;
  EXPECT_EQ(one->size, 2 + runs);
}

// Pictures made to reach each limit of the packing, with the size each must
// pack to. Their bytes come from a sequence in which no two neighbours stand
// side by side twice, so that no copy of two bytes or more is found but the
// ones a picture is made to have.
std::vector<uint8_t> bytes_without_repeats(size_t count = kScreenImageSize) {
  std::vector<uint8_t> bytes;
  for (int first = 0; first < 256 && bytes.size() < count; ++first) {
    bytes.push_back(static_cast<uint8_t>(first));
    for (int second = first + 1; second < 256; ++second) {
      bytes.push_back(static_cast<uint8_t>(first));
      bytes.push_back(static_cast<uint8_t>(second));
    }
  }
  bytes.resize(count);
  return bytes;
}

// The packer's planes are the picture's characters then its attributes; the
// fixtures are written as planes and put back into cells here.
ScreenImage picture_from_planes(const std::vector<uint8_t>& planes) {
  ScreenImage picture{};
  for (uint16_t cell = 0; cell < kCellCount; ++cell) {
    picture.bytes[cell * 2] = planes[cell];
    picture.bytes[cell * 2 + 1] = planes[kCellCount + cell];
  }
  return picture;
}

struct MadeCopy {
  uint16_t at;  // `count` bytes from here on repeat those `distance` before them
  uint16_t distance;
  uint16_t count;
};

// Bytes without repeats but for the copies made, in the order of `at`.
std::vector<uint8_t> with_copies(std::initializer_list<MadeCopy> copies) {
  const std::vector<uint8_t> unique = bytes_without_repeats();
  std::vector<uint8_t> planes;
  auto next_unique = unique.begin();
  for (const MadeCopy& copy : copies) {
    while (planes.size() < copy.at) {
      planes.push_back(*next_unique++);
    }
    for (uint16_t i = 0; i < copy.count; ++i) {
      planes.push_back(planes[planes.size() - copy.distance]);
    }
  }
  while (planes.size() < kScreenImageSize) {
    planes.push_back(*next_unique++);
  }
  return planes;
}

std::vector<uint8_t> with_copy(uint16_t at, uint16_t distance, uint16_t count) {
  return with_copies({{at, distance, count}});
}

struct LimitCase {
  const char* name;
  std::vector<uint8_t> planes;
  uint16_t packed_size;
};

TEST(PicturePacker, ReachesEveryLimitOfThePieces) {
  // A literal piece holds up to 64 bytes; a copy, up to 65.
  const LimitCase cases[] = {
      // 4000 bytes in 63 literal pieces: the most a picture can take.
      {"all literal", bytes_without_repeats(), 4063},
      // One literal byte, then 3999 in 62 runs.
      {"one byte", std::vector<uint8_t>(kScreenImageSize, 0xDB), 64},
      // 100 literal, a run of 2, 3898 literal.
      {"three bytes the same", with_copy(100, 1, 2), 4062},
      // 255 literal, a near copy of 65, 3680 literal.
      {"longest copy from 255 back", with_copy(255, 255, 65), 3999},
      // 256 literal, a far copy of 65, 3679 literal.
      {"longest copy from 256 back", with_copy(256, 256, 65), 4000},
      // 300 literal, two far copies of 65 and one of 10, 3560 literal.
      {"a copy longer than the longest", with_copy(300, 300, 140), 3930},
      // 3996 literal, then a far copy of the first 4 bytes.
      {"copy from the farthest", with_copy(3996, 3996, 4), 4062},
      // 300 literal, a far copy of 64, 336 literal, a far copy of 65 from
      // 700 back rather than one of 64 from 400 back, 3235 literal.
      {"the longest copy, farther back", with_copies({{300, 300, 64}, {700, 700, 65}}), 3939},
  };
  for (const LimitCase& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_EQ(test.planes.size(), kScreenImageSize);
    const ScreenImage picture = picture_from_planes(test.planes);
    const auto packed = std::make_unique<PackedPicture>(pack_picture(picture));
    EXPECT_TRUE(unpacks_to(*packed, picture));
    EXPECT_EQ(packed->size, test.packed_size);
  }
}

// The DOS build packs the program itself with the same packer: more bytes
// than a picture, copies from farther back than any picture has, and pieces
// that the picture decoder reads back whole.
TEST(PicturePacker, PacksAProgramLongerThanAPicture) {
  constexpr uint16_t kSize = 9000;
  // 8000 bytes without repeats, then 1000 that repeat those 7000 back.
  std::vector<uint8_t> bytes = bytes_without_repeats(8000);
  while (bytes.size() < kSize) {
    bytes.push_back(bytes[bytes.size() - 7000]);
  }
  std::vector<uint16_t> previous(kSize);
  std::vector<uint8_t> packed(packed_capacity(kSize));
  const uint16_t size = pack_bytes({bytes.data(), nullptr, kSize}, previous.data(), packed.data());
  // 125 literal pieces of 64, then 15 far copies of 65 and one of 25.
  EXPECT_EQ(size, 8000 + 125 + 16 * 3);
  std::vector<uint8_t> unpacked(kSize);
  unpack_bytes(packed.data(), unpacked.data(), kSize);
  EXPECT_EQ(unpacked, bytes);
}

// The two pictures the program carries, at the sizes they pack to now, so
// that a change to the packer or to a picture that makes the program larger
// (or smaller) is seen, and its new size written here on purpose.
TEST(PicturePacker, TheProgramsPicturesPackToTheirKnownSizes) {
  struct Known {
    const char* name;
    const ScreenImage& painted;
    const ScreenImage* drawn_over;
    const ScreenPicture& carried;
    uint16_t packed_size;
  };
  const Known pictures[] = {
      {"status screen", kPaintedStatusScreen, nullptr, kStatusScreenPicture, 478},
      {"closing screen", kPaintedClosingScreen, &kPaintedStatusScreen, kClosingScreenPicture, 549},
  };
  for (const Known& picture : pictures) {
    SCOPED_TRACE(picture.name);
    const auto packed =
        std::make_unique<PackedPicture>(pack_picture(picture.painted, picture.drawn_over));
    EXPECT_EQ(packed->size, picture.packed_size)
        << "the " << picture.name << " now packs to " << packed->size << " bytes; if that "
        << "change is meant, write " << packed->size << " for it in " << __FILE__;
    EXPECT_TRUE(std::equal(packed->bytes, packed->bytes + packed->size, picture.carried.packed))
        << "the program carries other bytes than the packer gives";
  }
}

}  // namespace
