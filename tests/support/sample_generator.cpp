/*
 * Builds made-up match, player and activity records from a seeded pseudo-random generator. Each
 * public function creates its own generator and fills its records field by field; the helpers for
 * ids, items and spells draw from that same generator by reference. The values therefore depend on
 * the number and order of draws: adding, removing or moving one changes the random values drawn
 * after it in that call. Some fields are left unset at fixed odds, so that consumers also meet
 * incomplete records.
 */
#include "support/sample_generator.hpp"

#include <array>
#include <cstdio>
#include <string>

namespace quorvane::stats::sample {
namespace {

// splitmix64: small, fast and identical on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    // Steps the state by a fixed constant and mixes a copy of it, so the sequence depends on the
    // seed alone and a seed of zero works too.
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Takes the remainder by the width and shifts it up by lo: range(10, 99) has width 90, so a
    // draw of 185 leaves 5 and gives 15. Needs lo <= hi, since hi = lo - 1 would divide by zero.
    // Even range(0, 0) uses up a draw.
    std::int64_t range(std::int64_t lo, std::int64_t hi) {  // [lo, hi]
        return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // chance(3) holds for the remainders 0, 1 and 2, so about 3 times in 100; 0 never holds and
    // 100 always does.
    bool chance(unsigned percent) { return next() % 100 < percent; }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // A value with few decimals, as the service computes them.
    double decimal(double lo, double hi, int places) {
        double scale = places == 1 ? 10 : places == 2 ? 100 : 1000;
        double v = lo + unit() * (hi - lo);
        return static_cast<double>(static_cast<std::int64_t>(v * scale)) / scale;
    }
    // The result refers into `c`. With a temporary array, as several callers pass, it must be
    // copied before the full expression ends. An empty container would divide by zero.
    template <class C>
    const auto& pick(const C& c) { return c[next() % c.size()]; }

private:
    std::uint64_t s_;
};

constexpr std::array<const char*, 24> kChampions{
    "Ahri", "Aatrox", "Jinx", "LeeSin", "Thresh", "Ezreal", "Lux", "Garen", "Yasuo", "Leona", "KaiSa", "Viego",
    "Orianna", "Sejuani", "Nautilus", "MissFortune", "Syndra", "Renekton", "Graves", "Rakan", "Xayah", "Sylas",
    "Vi", "Caitlyn"};
constexpr std::array<const char*, 5> kPositions{"TOP", "JUNGLE", "MIDDLE", "BOTTOM", "UTILITY"};
constexpr std::array<const char*, 6> kTiers{"SILVER", "GOLD", "PLATINUM", "EMERALD", "DIAMOND", "MASTER"};
constexpr std::array<const char*, 4> kDivisions{"I", "II", "III", "IV"};
// One name has a letter outside ASCII and two have a space, so consumers can't rely on plain
// single-word names.
constexpr std::array<const char*, 8> kNames{"Rivermoon", "Kaelthas", "Zéphyr", "north wind", "Petit Lynx",
                                            "Obsidienne", "tiltproof", "Brume"};

// Dashes fall at indexes 19, 39 and 59 and take no draw, so an id is 75 random hex digits and 3
// dashes.
std::string puuid(Rng& rng) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string s;
    s.reserve(78);
    for (int i = 0; i < 78; ++i) s += i % 20 == 19 ? '-' : hex[rng.next() & 15];
    return s;
}

std::string match_id(std::int64_t game) { return "EUW1_" + std::to_string(game); }

// Always seven entries: six slots, each 0 about one time in ten, then one id from a separate short
// list. A zero slot skips the second draw, so the number of draws varies.
Ids items(Rng& rng) {
    Ids v;
    for (int i = 0; i < 6; ++i) v.push_back(rng.chance(10) ? 0 : rng.range(1001, 8020));
    v.push_back(rng.pick(std::array<std::int64_t, 3>{3340, 3363, 3364}));
    return v;
}

// The fixed first id is not among the choices for the second, so the two always differ.
Ids spells(Rng& rng) { return {4, rng.pick(std::array<std::int64_t, 5>{7, 11, 12, 14, 21})}; }

} // namespace

// `count` only sets where the loop stops, so for one seed a shorter history equals the start of a
// longer one.
std::vector<MatchHistoryEntry> match_history(std::size_t count, std::uint64_t seed) {
    Rng rng(seed);
    std::vector<MatchHistoryEntry> out;
    out.reserve(count);
    std::int64_t game = 7'200'000'000;
    std::int64_t created = 1'735'689'600'000;
    for (std::size_t n = 0; n < count; ++n) {
        MatchHistoryEntry e;
        // Both counters only go down, which gives the newest-first order. They step before use, so
        // even the first entry lies below the starting values. The time step is 30 minutes to 25
        // hours in milliseconds.
        game -= rng.range(1, 40'000);
        created -= rng.range(1'800'000, 90'000'000);
        e.match_id = match_id(game);
        e.queue_id = rng.chance(85) ? 420 : 440;
        e.game_creation = created;
        e.game_duration = rng.range(900, 2'700);
        if (!rng.chance(3)) e.game_version = "15." + std::to_string(rng.range(1, 24)) + ".6" + std::to_string(rng.range(10, 99)) + ".5432";
        e.champion_id = rng.range(1, 950);
        e.champion_name = rng.pick(kChampions);
        if (!rng.chance(2)) e.position = rng.pick(kPositions);
        e.win = rng.chance(52);
        e.kills = rng.range(0, 20);
        e.deaths = rng.range(0, 14);
        e.assists = rng.range(0, 25);
        e.cs = rng.range(20, 320);
        e.gold_earned = rng.range(5'000, 22'000);
        e.total_damage_dealt_to_champions = rng.range(3'000, 60'000);
        e.vision_score = rng.range(5, 110);
        e.control_wards_placed = rng.range(0, 12);
        e.items = items(rng);
        e.summoner_spells = spells(rng);
        // The three fields are set or left out together, so about one entry in twenty has none of
        // them.
        if (!rng.chance(5)) {
            e.primary_style = rng.pick(std::array<std::int64_t, 5>{8000, 8100, 8200, 8300, 8400});
            e.sub_style = rng.pick(std::array<std::int64_t, 5>{8000, 8100, 8200, 8300, 8400});
            e.primary_quorvane = rng.range(8005, 8465);
        }
        if (rng.chance(30)) e.role_bound_item = rng.range(2010, 2020);
        // Built on the player's own kills, so the team total is always at least 5 above them.
        e.team_kills = e.kills + rng.range(5, 40);
        e.team_id = rng.chance(50) ? 100 : 200;
        // The first five belong to team 100, the rest to team 200, and each team runs through the
        // positions in the same order: p = 7 is on team 200 with 7 % 5 = 2, MIDDLE.
        for (int p = 0; p < 10; ++p) {
            RosterParticipant r;
            r.champion_id = rng.range(1, 950);
            r.champion_name = rng.pick(kChampions);
            if (!rng.chance(2)) r.position = kPositions[static_cast<std::size_t>(p % 5)];
            r.team_id = p < 5 ? 100 : 200;
            e.roster.push_back(std::move(r));
        }
        out.push_back(std::move(e));
    }
    return out;
}

// The id, queue, creation time and version are fixed, and team 100 always wins; the seed changes
// the duration and the details inside the teams.
MatchDetail match_detail(std::uint64_t seed) {
    Rng rng(seed);
    MatchDetail m;
    m.match_id = match_id(7'123'456'789);
    m.queue_id = 420;
    m.game_creation = 1'735'000'000'000;
    m.game_duration = rng.range(1'200, 2'400);
    m.game_version = "15.3.651.5432";
    for (int t = 0; t < 2; ++t) {
        TeamDetail team;
        team.team_id = t == 0 ? 100 : 200;
        team.win = t == 0;
        // Walks pointers to the members so that all objectives share one fill rule; the list order
        // is also the draw order.
        for (ObjectiveStat* o : {&team.objectives.champion_kills, &team.objectives.towers, &team.objectives.inhibitors,
                                 &team.objectives.dragons, &team.objectives.barons, &team.objectives.heralds,
                                 &team.objectives.hordes, &team.objectives.atakhan}) {
            o->first = rng.chance(50);
            o->kills = rng.range(0, 11);
        }
        // The second value runs on across the teams: 1 to 5 for the first and 6 to 10 for the
        // second, so t = 1, b = 2 gives 8. About one ban in ten has -1 in place of a champion id.
        for (int b = 0; b < 5; ++b) team.bans.push_back({rng.chance(10) ? -1 : rng.range(1, 950), b + 1 + t * 5});
        for (int p = 0; p < 5; ++p) {
            ParticipantDetail d;
            d.puuid = puuid(rng);
            if (!rng.chance(10)) {
                d.game_name = rng.pick(kNames);
                d.tag_line = "EUW";
            }
            d.team_id = team.team_id;
            d.win = team.win;
            d.champion_id = rng.range(1, 950);
            d.champion_name = rng.pick(kChampions);
            d.position = kPositions[static_cast<std::size_t>(p)];
            d.kills = rng.range(0, 20);
            d.deaths = rng.range(0, 14);
            d.assists = rng.range(0, 25);
            d.gold_earned = rng.range(5'000, 22'000);
            d.total_damage_dealt_to_champions = rng.range(3'000, 60'000);
            d.total_minions_killed = rng.range(10, 300);
            d.neutral_minions_killed = rng.range(0, 200);
            d.vision_score = rng.range(5, 110);
            d.wards_placed = rng.range(3, 40);
            d.items = items(rng);
            d.summoner_spells = spells(rng);
            d.primary_style = 8100;
            d.sub_style = 8300;
            d.primary_quorvane = 8112;
            if (rng.chance(20)) d.role_bound_item = 2015;
            d.champ_level = rng.range(11, 18);
            d.double_kills = rng.range(0, 4);
            d.triple_kills = rng.range(0, 2);
            d.quadra_kills = rng.range(0, 1);
            d.penta_kills = rng.chance(3) ? 1 : 0;
            d.first_blood_kill = rng.chance(10);
            d.first_tower_kill = rng.chance(10);
            d.total_damage_taken = rng.range(5'000, 60'000);
            d.damage_self_mitigated = rng.range(2'000, 70'000);
            d.damage_dealt_to_objectives = rng.range(0, 40'000);
            d.damage_dealt_to_turrets = rng.range(0, 15'000);
            d.physical_damage_to_champions = rng.range(0, 40'000);
            d.magic_damage_to_champions = rng.range(0, 40'000);
            d.true_damage_to_champions = rng.range(0, 8'000);
            d.time_ccing_others = rng.range(0, 80);
            d.control_wards_placed = rng.range(0, 10);
            d.wards_killed = rng.range(0, 20);
            // Derived from the gold earned, so it never exceeds it, and with at least 5,000 earned
            // it can't fall below 3,000.
            d.gold_spent = d.gold_earned - rng.range(0, 2'000);
            d.largest_killing_spree = rng.range(0, 10);
            d.largest_multi_kill = rng.range(1, 4);
            d.largest_critical_strike = rng.range(0, 1'500);
            d.total_heals_on_teammates = rng.range(0, 9'000);
            d.total_damage_shielded_on_teammates = rng.range(0, 9'000);
            d.team_kills = rng.range(10, 45);
            d.champion_transform = 0;
            d.profile_icon = rng.range(1, 6'000);
            // Tier, division and points are set together or not at all, so about 15 in 100
            // participants carry no rank.
            if (!rng.chance(15)) {
                d.tier = rng.pick(kTiers);
                d.division = rng.pick(kDivisions);
                d.league_points = rng.range(0, 99);
            }
            // The rune page is constant and takes no draws, so editing its ids leaves the other
            // values as they were.
            if (!rng.chance(10)) {
                CompleteRunes r;
                r.primary_style = 8100;
                r.primary_perks = {8112, 8139, 8138, 8135};
                r.sub_style = 8300;
                r.sub_perks = {8345, 8347};
                r.stat_offense = 5005;
                r.stat_flex = 5008;
                r.stat_defense = 5011;
                d.runes = std::move(r);
            }
            d.spell1_casts = rng.range(10, 300);
            d.spell2_casts = rng.range(10, 300);
            d.spell3_casts = rng.range(10, 300);
            d.spell4_casts = rng.range(1, 30);
            d.summoner1_casts = rng.range(1, 8);
            d.summoner2_casts = rng.range(1, 8);
            for (std::int64_t* c : {&d.pings.all_in, &d.pings.assist_me, &d.pings.basic, &d.pings.command,
                                    &d.pings.danger, &d.pings.enemy_missing, &d.pings.enemy_vision, &d.pings.get_back,
                                    &d.pings.hold, &d.pings.need_vision, &d.pings.on_my_way, &d.pings.push,
                                    &d.pings.retreat, &d.pings.vision_cleared})
                *c = rng.range(0, 12);
            team.participants.push_back(std::move(d));
        }
        m.teams.push_back(std::move(team));
    }
    return m;
}

std::vector<CoPlayer> coplayers(std::size_t count, std::uint64_t seed) {
    Rng rng(seed);
    std::vector<CoPlayer> out;
    out.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        CoPlayer c;
        c.puuid = puuid(rng);
        if (!rng.chance(20)) {
            // The index makes the names that are set unique within one result, such as "Brume7",
            // though the base names repeat.
            c.game_name = std::string(rng.pick(kNames)) + std::to_string(n);
            c.tag_line = "EUW";
        }
        c.games_with = rng.range(0, 30);
        c.games_vs = rng.range(0, 30);
        c.total_games = c.games_with + c.games_vs;
        // Wins are capped by the games played. With no games the draw is skipped, so replacing the
        // condition by a plain range(0, 0) would give the same 0 but change later values.
        c.wins_with = c.games_with ? rng.range(0, c.games_with) : 0;
        c.wins_vs = c.games_vs ? rng.range(0, c.games_vs) : 0;
        c.last_match_id = match_id(7'000'000'000 + rng.range(0, 200'000'000));
        c.last_played_at = 1'700'000'000'000 + rng.range(0, 35'000'000'000);
        // The latest possible last_played_at is 1'700'000'000'000 + 35'000'000'000, exactly the
        // base used here, so a crawl time never precedes the last game.
        if (rng.chance(60)) c.last_crawled_at = 1'735'000'000'000 + rng.range(0, 600'000'000);
        out.push_back(std::move(c));
    }
    return out;
}

ActivityTimeline activity_timeline(std::uint64_t seed) {
    Rng rng(seed);
    ActivityTimeline t;
    // Fills all 7 x 24 = 168 cells, hour by hour within each day; quiet hours appear with a zero
    // instead of being left out.
    for (std::int64_t day = 0; day < 7; ++day)
        for (std::int64_t hour = 0; hour < 24; ++hour) t.heatmap.push_back({day, hour, rng.range(0, 40)});
    t.current_streak = {rng.chance(50), rng.range(1, 9)};
    // February has 28 days to suit the year 2025 written into the dates, giving 365 daily records.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::int64_t snapshot = 1'704'067'200'000;
    for (int month = 0; month < 12; ++month) {
        for (int day = 1; day <= kDays[month]; ++day) {
            char date[32];
            std::snprintf(date, sizeof date, "2025-%02d-%02d", month + 1, day);
            DailyPlay d;
            d.date = date;
            d.games = rng.range(0, 8);
            // One average length is drawn for the whole day and multiplied, so a day without games
            // has zero seconds but still uses the draw.
            d.seconds = d.games * rng.range(1'200, 2'200);
            d.wins = d.games ? rng.range(0, d.games) : 0;
            t.total_play_seconds += d.seconds;
            t.daily_play_seconds.push_back(std::move(d));
            snapshot += 86'400'000;
            // Points come on even days only: 15 in a month of 30 or 31 days, 14 in February.
            if (day % 2 == 0) {
                LpPoint p;
                p.queue_type = "RANKED_SOLO_5x5";
                p.snapshot_at = snapshot;
                p.tier = rng.pick(kTiers);
                // MASTER keeps its division unset, and the skipped draw shifts the values after
                // it.
                if (p.tier != "MASTER") p.division = rng.pick(kDivisions);
                p.league_points = rng.range(0, 99);
                // Integer division lets the count climb within a month without overtaking the
                // next: 30 January gives 40 + 30 / 3 = 50, and 2 February gives 40 + 10 + 0 = 50.
                // Losses likewise never fall.
                p.wins = 40 + month * 10 + day / 3;
                p.losses = 38 + month * 10 + day / 4;
                t.lp_history.push_back(std::move(p));
            }
        }
    }
    return t;
}

} // namespace quorvane::stats::sample
