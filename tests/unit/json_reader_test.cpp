#include "json/json.hpp"

#include <gtest/gtest.h>

namespace j = quorvane::json;

namespace {
struct Ban {
    std::int64_t champion_id = 0;
    std::int64_t pick_turn = 0;
};
struct Wrap {
    std::string name;
    std::optional<std::string> note;
    std::vector<Ban> bans;
    double ratio = 0;
    bool flag = false;
};
} // namespace

template <> struct quorvane::json::Record<Ban> {
    static constexpr std::string_view name = "TeamBan";
    static constexpr auto fields = std::make_tuple(required("championId", &Ban::champion_id),
                                                   required("pickTurn", &Ban::pick_turn));
};
template <> struct quorvane::json::Record<Wrap> {
    static constexpr std::string_view name = "Wrap";
    static constexpr auto fields = std::make_tuple(
        required("name", &Wrap::name), optional("note", &Wrap::note), required("bans", &Wrap::bans),
        required("ratio", &Wrap::ratio), required("flag", &Wrap::flag));
};

TEST(JsonSmoke, ReadsAndWrites) {
    auto w = j::from_text<Wrap>(R"( {"x":[1,{"a":[[]]}],"name":"a\nb","bans":[{"pickTurn":2,"championId":1},[3,4]],"ratio":3,"flag":true} )");
    ASSERT_TRUE(w) << w.error().to_string();
    EXPECT_EQ(j::to_text(*w), R"({"name":"a\nb","note":null,"bans":[{"championId":1,"pickTurn":2},{"championId":3,"pickTurn":4}],"ratio":3.0,"flag":true})");
    auto e = j::from_text<Ban>("[]");
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().to_string(), "invalid length 0, expected struct TeamBan with 2 elements at line 1 column 2");
}

TEST(JsonSmoke, DeepSkippedValue) {
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    auto w = j::from_text<Ban>(R"({"championId":1,"x":)" + deep + R"(,"pickTurn":2})");
    ASSERT_TRUE(w) << w.error().to_string();
    EXPECT_EQ(w->pick_turn, 2);
}
