// The byte buffer of file text: growth keeps every byte, its own bytes can be appended to
// it, and copies and moves behave as values.
#include "platform/sys/byte_buf.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {
// Byte i of a test text.
char Pattern(std::size_t i)
{
    return static_cast<char>('a' + (i * 7 + i / 4099) % 26);
}

bool HoldsPattern(const sys::TByteBuf& b, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        if (b.data()[i] != Pattern(i))
            return false;
    return true;
}
} // namespace

TEST(ByteBuf, GrowsKeepingItsBytes)
{
    sys::TByteBuf b;
    std::string piece;
    std::size_t at = 0;
    // Pieces of odd sizes, so growth happens at every kind of offset.
    while (at < (std::size_t{10} << 20) + 123) {
        piece.clear();
        for (std::size_t k = 0; k < 1021; ++k)
            piece.push_back(Pattern(at + k));
        b.Append(piece);
        at += piece.size();
    }
    ASSERT_EQ(b.size(), at);
    EXPECT_GE(b.capacity(), at);
    EXPECT_TRUE(HoldsPattern(b, 0, at));

    // Its own bytes appended to itself while it grows.
    sys::TByteBuf self;
    self.Append("0123456789");
    for (int i = 0; i < 20; ++i)
        self.Append(self.View());
    EXPECT_EQ(self.size(), std::size_t{10} << 20);
    EXPECT_EQ(self.View().substr(self.size() - 10), "0123456789");

    // Room reserved or opened past the size keeps the bytes before it.
    b.Reserve(b.capacity() + 1);
    EXPECT_TRUE(HoldsPattern(b, 0, at));
    b.SetSize(at + 5000);
    EXPECT_TRUE(HoldsPattern(b, 0, at));
    b.SetSize(at);

    // Copies and moves.
    sys::TByteBuf copy = b;
    EXPECT_TRUE(copy.View() == b.View());
    sys::TByteBuf moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.capacity(), 0u);
    EXPECT_TRUE(moved.View() == b.View());
    copy = moved;
    EXPECT_TRUE(copy.View() == b.View());
    b.SetSize(3);
    EXPECT_EQ(b.View(), std::string_view(moved.data(), 3));
    const std::size_t room = b.capacity();
    b.Clear();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.capacity(), room);
    b.Append("SCHEMATIC\r\n");
    EXPECT_EQ(b.View(), "SCHEMATIC\r\n");
}
