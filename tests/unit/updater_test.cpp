// The self-updater against a fake update server on 127.0.0.1 (HTTPS with a
// test CA given to the updater directly), with key pairs made at run time.

#include "fixtures/fake_peer.hpp"
#include "fixtures/minisign_signer.hpp"
#include "infrastructure/installation/installation_file.hpp"
#include "infrastructure/updater/install_record.hpp"
#include "infrastructure/updater/minisign.hpp"
#include "infrastructure/updater/semver.hpp"
#include "infrastructure/updater/updater.hpp"
#include "base/runtime.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace quorvane;
using namespace quorvane::infrastructure::updater;
using quorvane::testing::FakePeer;
using quorvane::testing::FakeResponse;
using quorvane::testing::MinisignSigner;

namespace {

// Reads in binary, so the bytes come back as they are on disk. A file that cannot be opened gives
// an empty string instead of throwing, so a missing executable shows up in a test as a content
// mismatch.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream is a temporary that is destroyed at the end of the
// statement, so the text is flushed and closed before the caller's next line reads, hashes or
// renames the file. The parent folder must already exist.
void write_all(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }

// A folder holding a stand-in for the installed executable.
struct InstallFolder {
    // Declared before `dir` because members are initialised in declaration order and `dir` takes
    // its path from here. The folder lives as long as this object, so paths taken from it must not
    // outlive the InstallFolder.
    quorvane::testing::TempDir scratch{"quorvane-updater-"};
    fs::path dir = scratch.path();
    fs::path exe;
    // The content that stands for "not replaced": tests compare the executable with it after a
    // refused download or install.
    static constexpr std::string_view kOld = "#!/bin/sh\necho old program\n";
    // The mode is set explicitly, because the mode of a newly created file depends on the umask.
    // The install test later expects exactly 0750 on the replaced program, which shows that the
    // old file's permissions were carried over.
    InstallFolder() {
        exe = dir / "quorvane";
        write_all(exe, kOld);
        ::chmod(exe.c_str(), 0750);
    }
    // Every file in the folder: only the executable when nothing was left behind.
    std::vector<std::string> files() const {
        // Lists names without descending, and directories and links count as entries too. The
        // order of a directory iteration is unspecified, so a caller that expects more than one
        // name has to sort first.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        return out;
    }
};

// Builds the feed's JSON. The size stands at the top level, beside the version, while address and
// signature belong to a platform. The Windows entry has no signature and no real address, so each
// check that succeeds on this feed also shows that an incomplete entry for another platform does
// no harm.
std::string manifest(std::string_view version, std::string_view url, std::string_view signature, std::uint64_t size,
                     std::optional<std::string> notes = std::nullopt) {
    boost::json::object linux_entry{{"url", url}, {"signature", signature}};
    boost::json::object m{{"version", version},
                          {"size", size},
                          {"pub_date", "2025-06-01T12:00:00Z"},
                          {"platforms", {{"linux-x86_64", linux_entry}, {"windows-x86_64", {{"url", "x"}}}}}};
    // Without notes the key is left out altogether rather than written as null.
    if (notes) m["notes"] = *notes;
    return boost::json::serialize(m);
}

std::string big_package() {
    std::string p;
    for (int i = 0; p.size() < 300'000; ++i) p += "new program build line " + std::to_string(i) + "\n";
    return p;
}

// Each test gets its own peer, key pair and install folder, so answers, request counts and files
// do not carry over between tests. Within one test they do: requests add up, and an answer
// registered again for a path takes the place of the earlier one.
class UpdaterTest : public ::testing::Test {
protected:
    // Creates an updater that runs as version 1.0.2 and trusts the fixture's key and the peer's
    // CA. It reads `folder.exe` at the time of the call, so a test that wants another executable
    // must change that first. When creation fails, the error is recorded as a test failure and the
    // result is null.
    std::shared_ptr<Updater> make(std::optional<std::string> pubkey = std::nullopt,
                                  const std::function<void(UpdaterOptions&)>& adjust = {}) {
        UpdaterOptions o;
        o.endpoint = peer.base_url() + "/updates/latest.json";
        o.pubkey = pubkey ? *pubkey : signer.public_key_base64();
        o.current_version = "1.0.2";
        o.executable = folder.exe;
        o.check_deadline = std::chrono::seconds(5);
        o.download_deadline = std::chrono::seconds(10);
        o.extra_root_pem = peer.ca_pem();
        // Runs last, so a test can override any default set above. The check is needed because the
        // default argument is an empty function, and calling one throws.
        if (adjust) adjust(o);
        auto u = Updater::create(std::move(o));
        EXPECT_TRUE(u) << (u ? "" : u.error());
        return u ? *u : nullptr;
    }
    // `package_response` brings only the manner of delivery, such as chunked; its body is
    // overwritten with the package. The manifest's size is taken from the same package, so feed
    // and download agree here. Tests that need them to disagree build the manifest themselves.
    void publish(std::string_view version, const std::string& package, const std::string& signature,
                 FakeResponse package_response) {
        peer.on("GET", "/updates/latest.json",
                FakeResponse::json(manifest(version, peer.base_url() + "/pkg/quorvane", signature, package.size(),
                                            "Corrections")));
        package_response.body = package;
        peer.on("GET", "/pkg/quorvane", std::move(package_response));
    }
    // Blocks until the check is done. The result has two layers: the outer one holds an error text
    // when the check failed, the inner one is empty when the check succeeded but there is nothing
    // to offer. Tests must look at the outer layer before the inner one.
    std::expected<std::optional<UpdateManifest>, std::string> check(const std::shared_ptr<Updater>& u) {
        return base::run_sync(u->check());
    }
    // The manifest of `package`, signed as 1.1.0, at `path` on the peer.
    UpdateManifest announced(const std::string& package, const std::string& path = "/pkg/quorvane") const {
        // Filled in by hand so that a download can be tested without a check before it. Version,
        // size and signature fit each other, since a download refuses a manifest whose version
        // differs from the signed one.
        UpdateManifest m;
        m.version = *parse_semver("1.1.0");
        m.version_text = "1.1.0";
        m.size = package.size();
        m.url = peer.base_url() + path;
        m.signature = signer.sign_release(package, "1.1.0");
        return m;
    }
    // Adds one for each request whose path is the package's. Requests for redirecting or unknown
    // paths such as /moved are not counted, so a count that stays the same means that the package
    // itself was not asked for, not that the peer was left alone.
    std::size_t package_requests() const {
        std::size_t n = 0;
        for (const auto& r : peer.requests()) n += r.path() == "/pkg/quorvane";
        return n;
    }

    FakePeer peer;
    MinisignSigner signer;
    InstallFolder folder;
};

} // namespace

// Compares the 13 neighbouring pairs of the 14 versions in both directions, which also catches a
// comparison that gives "less" whichever way round it is asked. The pairs 1.0.0-beta.2 /
// 1.0.0-beta.11 and 1.0.2 / 1.0.10 would come out reversed if numbers were compared as text.
TEST(SemanticVersion, PrecedenceAndParsing) {
    // Each is lower than the next.
    const std::vector<std::string> ordered = {"0.9.99", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                              "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
                                              "1.0.0", "1.0.2", "1.0.10", "1.1.0-0", "1.1.0", "2.0.0"};
    // Written as `i + 1 < size()` so that `ordered[i + 1]` stays in range; the last version is
    // only ever the right-hand side.
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        auto a = parse_semver(ordered[i]), b = parse_semver(ordered[i + 1]);
        ASSERT_TRUE(a && b) << ordered[i] << " / " << ordered[i + 1];
        EXPECT_EQ(compare(*a, *b), std::strong_ordering::less) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_EQ(compare(*b, *a), std::strong_ordering::greater) << ordered[i + 1] << " > " << ordered[i];
    }
    // Build metadata has no part in the order, so a rebuild of 1.0.2 is not newer than 1.0.2. It
    // is still kept for display, as the next line shows.
    EXPECT_EQ(compare(*parse_semver("1.0.2+build.7"), *parse_semver("1.0.2")), std::strong_ordering::equal);
    EXPECT_EQ(parse_semver("1.0.0-rc.1+sha.5114f85")->to_string(), "1.0.0-rc.1+sha.5114f85");
    // The parser takes the whole text or nothing: it neither trims spaces nor drops a leading "v",
    // and it refuses numbers with leading zeros, also in a pre-release part (1.0.0-01).
    for (std::string_view bad : {"", "1", "1.0", "1.0.0.0", "v1.0.0", "01.0.0", "1.0.0-", "1.0.0-01", "1.0.0-a..b",
                                 "1.0.0+", "1.0.x", " 1.0.0", "1.0.0 "})
        EXPECT_FALSE(parse_semver(bad)) << bad;
}

// The comment must be exactly product, version and platform, with one space between them. A double
// space, a tab, a fourth word or a capital letter in the product's name is refused, and all these
// refusals share one error text.
TEST(ReleaseComment, OnlyProductVersionAndPlatform) {
    auto release = read_release_comment("quorvane 1.1.0-rc.1 linux-x86_64");
    ASSERT_TRUE(release) << release.error();
    EXPECT_EQ(release->version_text, "1.1.0-rc.1");
    EXPECT_EQ(compare(release->version, *parse_semver("1.1.0-rc.1")), std::strong_ordering::equal);
    EXPECT_EQ(release->platform, "linux-x86_64");
    for (std::string_view bad : {"", "quorvane", "quorvane 1.1.0", "quorvane 1.1.0 ", "quorvane  1.1.0 linux-x86_64",
                                 "quorvane v1.1.0 linux-x86_64", "quorvane 1.1.0 linux-x86_64 extra",
                                 "quorvane 1.1.0 linux\tx86_64", "Quorvane 1.1.0 linux-x86_64",
                                 "timestamp:1700000000\tfile:quorvane"}) {
        auto r = read_release_comment(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_NE(r.error().find("does not name a release"), std::string::npos) << r.error();
    }
}

TEST(Minisign, VerifiesThePreHashedFormAndRefusesTheLegacyFormAndEveryTampering) {
    MinisignSigner signer, other;
    // The process id keeps test processes that run at the same time from using each other's file.
    const fs::path file = fs::temp_directory_path() / ("quorvane-minisign-" + std::to_string(::getpid()));
    const std::string content = "the package";
    write_all(file, content);
    auto key = parse_public_key(signer.public_key_base64());
    ASSERT_TRUE(key) << key.error();
    EXPECT_EQ(key->key_id, signer.key_id());
    auto hash = hash_file(file);
    ASSERT_TRUE(hash) << hash.error();
    // The signer computes its hash on its own from the text in memory, so this checks that reading
    // the file gives the same digest. The text form below has 128 characters, two hex digits for
    // each of the 64 bytes.
    EXPECT_EQ(std::string(hash->begin(), hash->end()), MinisignSigner::prehash(content));
    EXPECT_EQ(hash_text(*hash).size(), 128u);

    const std::string sig_ed = signer.sign(content, {.prehashed = false});
    const std::string sig_ED = signer.sign(content, {.prehashed = true});
    // The parts of a signature are made separately here so that the cases below can combine parts
    // that do not belong together.
    const std::string good_sig = signer.raw_signature(MinisignSigner::prehash(content));
    const std::string comment = "timestamp:1\tfile:quorvane";
    // The global signature is made over the package signature followed by the trusted comment.
    // Changing the comment therefore breaks this signature while the package signature still
    // verifies, which is how the two errors can be told apart.
    const std::string global = signer.raw_signature(good_sig + comment);
    auto wrong_id = signer.key_id();
    // One flipped bit gives an id that no longer matches the key, while the signatures themselves
    // stay valid.
    wrong_id[0] ^= 1;

    struct Case {
        const char* name;
        std::string signature;
        std::string error;  // empty: verifies
    };
    const std::vector<Case> cases = {
        {"pre-hashed ED", sig_ED, ""},
        {"legacy Ed", sig_ed, "legacy form"},
        // The global signature does not cover the algorithm: still refused.
        {"ED turned into Ed", MinisignSigner::signature_file_base64("Ed", signer.key_id(), good_sig, comment, global),
         "legacy form"},
        {"other key", other.sign(content), "signed with key"},
        {"other content", signer.sign("another package"), "signature does not verify"},
        {"trusted comment swapped",
         MinisignSigner::signature_file_base64("ED", signer.key_id(), good_sig, "timestamp:2\tfile:quorvane", global),
         "trusted comment does not verify"},
        {"key id changed", MinisignSigner::signature_file_base64("ED", wrong_id, good_sig, comment, global),
         "signed with key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sig = parse_signature(c.signature);
        // Parsing has to succeed for each case, the legacy ones included: the refusal under test
        // comes from `verify_hash`. In the "key id changed" case both signatures are valid, so the
        // expected error shows that the id is compared in its own right.
        ASSERT_TRUE(sig) << sig.error();
        auto r = verify_hash(*key, *sig, *hash);
        if (c.error.empty()) {
            EXPECT_TRUE(r) << r.error();
        } else {
            ASSERT_FALSE(r);
            EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
        }
    }
    // An algorithm tag that is neither "ED" nor "Ed" already fails in parsing, unlike the legacy
    // tag, which parses and is refused on verifying.
    EXPECT_FALSE(parse_signature(MinisignSigner::signature_file_base64("Xx", signer.key_id(), good_sig, comment, global)));
    EXPECT_FALSE(parse_signature("bm90IGEgc2lnbmF0dXJl"));
    EXPECT_FALSE(parse_public_key(""));
    fs::remove(file);
}

TEST_F(UpdaterTest, CheckAnswersOnlyANewerVersion) {
    auto u = make();
    // Signs neither a served package nor a release name. The check still offers the version below,
    // so judging the signature is left to `download`.
    const std::string sig = signer.sign("x");
    struct Case {
        FakeResponse feed;
        std::optional<std::string> expected_version;
    };
    // The running version is 1.0.2. Its own release candidate 1.0.2-rc.1 ranks below it and is not
    // offered, while 1.0.3-beta.1 ranks above it and is, so pre-releases are not held back as
    // such. Status 204 counts as "no update", not as a failure. The 1.1.0 row must stay last,
    // because the lines after the loop check against the answer it leaves on the peer.
    const std::vector<Case> cases = {
        {FakeResponse::json(manifest("1.0.2", "https://127.0.0.1/p", sig, 1)), std::nullopt},
        {FakeResponse::json(manifest("1.0.1", "https://127.0.0.1/p", sig, 1)), std::nullopt},
        {FakeResponse::json(manifest("1.0.2-rc.1", "https://127.0.0.1/p", sig, 1)), std::nullopt},
        {FakeResponse::with_status(204), std::nullopt},
        {FakeResponse::json(manifest("1.0.3-beta.1", "https://127.0.0.1/p", sig, 1)), "1.0.3-beta.1"},
        {FakeResponse::json(manifest("1.1.0", "https://127.0.0.1/p", sig, 7, "Corrections")), "1.1.0"},
    };
    for (const auto& c : cases) {
        peer.on("GET", "/updates/latest.json", c.feed);
        auto r = check(u);
        ASSERT_TRUE(r) << r.error();
        // Stops the test on a mismatch, so that the expected version below is not read from an
        // empty optional.
        ASSERT_EQ(r->has_value(), c.expected_version.has_value()) << c.feed.body;
        if (*r) {
            EXPECT_EQ((*r)->version_text, *c.expected_version);
            EXPECT_EQ((*r)->pub_date, "2025-06-01T12:00:00Z");
        }
    }
    // Repeats the check against the last row's answer to look at the fields that only this row
    // sets: the notes and a size of 7.
    auto last = check(u);
    EXPECT_EQ((*last)->notes, "Corrections");
    EXPECT_EQ((*last)->size, 7u);
    EXPECT_EQ(peer.last_request()->path(), "/updates/latest.json");

    // Failures come back as texts.
    peer.on("GET", "/updates/latest.json", FakeResponse::with_status(500, "down"));
    // The text is made from the status alone; the body "down" that the server sent does not appear
    // in it.
    EXPECT_EQ(check(u).error(), "the update server answered 500 Internal Server Error");
    // A complete platform entry, so that the rows using it are refused for their size and for
    // nothing else. In the "latest" row the platforms are empty as well, and the expected error
    // shows that the version is judged first. The limit itself is 1073741824 bytes, so 1073741825
    // is the smallest size over it.
    const std::string entry = R"("platforms":{"linux-x86_64":{"url":"https://127.0.0.1/p","signature":"c2ln"}})";
    const std::vector<std::pair<std::string, std::string>> bad = {
        {R"({"version":"1.1.0","size":1,"platforms":{}})", "no package for linux-x86_64"},
        {R"({"version":"latest","size":1,"platforms":{}})", "not a semantic version"},
        // The size bounds the download: it must be there, and sensible.
        {R"({"version":"1.1.0",)" + entry + "}", "cannot be read"},
        {R"({"version":"1.1.0","size":"12",)" + entry + "}", "cannot be read"},
        {R"({"version":"1.1.0","size":-5,)" + entry + "}", "cannot be read"},
        {R"({"version":"1.1.0","size":0,)" + entry + "}", "announces an empty package"},
        {R"({"version":"1.1.0","size":1073741825,)" + entry + "}", "more than the 1073741824 an update may have"},
    };
    for (const auto& [body, error] : bad) {
        peer.on("GET", "/updates/latest.json", FakeResponse::json(body));
        auto r = check(u);
        ASSERT_FALSE(r) << body;
        EXPECT_NE(r.error().find(error), std::string::npos) << body << ": " << r.error();
    }
}

// An updater without an endpoint is valid: it can be created, and its check succeeds with nothing
// to offer instead of reporting an error. An endpoint with the wrong scheme fails earlier, in
// `create`, so no connection is tried for it.
TEST_F(UpdaterTest, NoEndpointMeansNoRequestAndOnlyHttpsEndpoints) {
    UpdaterOptions o;
    o.pubkey = signer.public_key_base64();
    o.current_version = "1.0.2";
    o.executable = folder.exe;
    auto silent = Updater::create(o);
    ASSERT_TRUE(silent) << silent.error();
    auto r = base::run_sync((*silent)->check());
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->has_value());
    EXPECT_EQ(peer.request_count(), 0u);

    o.endpoint = "http://127.0.0.1:9/updates/latest.json";
    EXPECT_NE(Updater::create(o).error().find("not an https address"), std::string::npos);
}

TEST_F(UpdaterTest, DownloadReportsStartEveryChunkAndEndThenInstallsAtomically) {
    const std::string package = big_package();
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "with a content length" : "chunked, no content length");
        InstallFolder f;
        // `make` takes the executable from the fixture's folder, so pointing it at this round's
        // fresh one lets the second round start from the old program again, after the first has
        // replaced its own.
        folder.exe = f.exe;
        FakeResponse resp = FakeResponse::text("");
        // A chunked answer carries no Content-Length. The started event must then give no length,
        // even though the manifest's size is known: it reports what the server said.
        if (!announced) resp.chunked_body();
        publish("1.1.0", package, signer.sign_release(package, "1.1.0"), resp);
        auto u = make();
        auto found = check(u);
        ASSERT_TRUE(found && *found);

        std::vector<DownloadEvent> events;
        // The callback writes to a local vector by reference. This works because `run_sync`
        // returns after the download has ended, so no event can arrive later.
        auto staged = base::run_sync(u->download(**found, [&](const DownloadEvent& e) { events.push_back(e); }));
        ASSERT_TRUE(staged) << staged.error();
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front().kind, DownloadEvent::Kind::Started);
        EXPECT_EQ(events.front().content_length, announced ? std::optional<std::uint64_t>(package.size()) : std::nullopt);
        EXPECT_EQ(events.back().kind, DownloadEvent::Kind::Finished);
        std::uint64_t sum = 0;
        // Looks at the events between the first and the last, which must all be progress with at
        // least one byte. Their sum has to be the package's size, so no piece is reported twice or
        // left out.
        for (std::size_t i = 1; i + 1 < events.size(); ++i) {
            EXPECT_EQ(events[i].kind, DownloadEvent::Kind::Progress);
            EXPECT_GT(events[i].chunk_length, 0u);
            sum += events[i].chunk_length;
        }
        EXPECT_EQ(sum, package.size());
        EXPECT_GT(events.size(), 3u) << "300 kB should arrive in more than one piece";

        // Verified and waiting beside the executable; nothing replaced yet.
        EXPECT_EQ(read_all(f.exe), InstallFolder::kOld);
        // The same folder means the same file system, which is what replacing a program with a
        // single rename requires.
        EXPECT_EQ(staged->file.path().parent_path(), f.dir);
        EXPECT_EQ(read_all(staged->file.path()), package);

        // The package is moved in, so `staged` must not be used after this call.
        auto installed = u->install(std::move(*staged));
        ASSERT_TRUE(installed) << installed.error();
        EXPECT_EQ(read_all(f.exe), package);
        struct stat st{};
        ASSERT_EQ(::stat(f.exe.c_str(), &st), 0);
        // The mask drops the file type and keeps the permission, set-id and sticky bits, so an
        // unexpected extra bit would fail the test too.
        EXPECT_EQ(st.st_mode & 07777, 0750u);
        EXPECT_EQ(f.files(), std::vector<std::string>{"quorvane"});
    }
}

TEST_F(UpdaterTest, EveryBadPackageIsRefusedAndNothingIsReplaced) {
    const std::string package = big_package();
    MinisignSigner other;
    const std::string good = signer.raw_signature(MinisignSigner::prehash(package));
    const std::string comment = MinisignSigner::release_comment("1.1.0");
    auto wrong_id = signer.key_id();
    wrong_id[3] ^= 0x40;
    std::string tampered = package;
    // A flipped bit keeps the length the same, so the size checks pass and the signature has to
    // find the change.
    tampered[1000] ^= 1;
    const std::string signed_110 = signer.sign_release(package, "1.1.0");

    // The cases name just the fields they change; the rest keep the defaults here. Designated
    // initialisers must follow the order of declaration, so a new field has to go where the cases
    // can still name it in order.
    struct Case {
        const char* name;
        std::string version = "1.1.0";
        std::string url_path = "/pkg/quorvane";
        std::string scheme = "https";
        std::string signature;
        FakeResponse response = FakeResponse::text("");
        std::string served;
        // Set only where the manifest is meant to disagree with what the server sends. Otherwise a
        // size error could hide the error a case is about.
        std::optional<std::uint64_t> size = std::nullopt;  // none: the served package's
        std::string error;
        // True for faults that show only once the server answers for the package. Faults that the
        // manifest or its signature already reveals must be found first, without that request.
        bool fetched = true;  // whether the package was asked for at all
    };
    std::vector<Case> cases;
    cases.push_back({.name = "signed by another key", .signature = other.sign_release(package, "1.1.0"),
                     .served = package, .error = "signed with key", .fetched = false});
    cases.push_back({.name = "tampered package", .signature = signed_110, .served = tampered,
                     .error = "signature does not verify"});
    // The comment shown says 1.1.1, while the global signature was made over the one for 1.1.0.
    // The package signature is valid, so only the check of the comment can refuse this.
    cases.push_back({.name = "tampered trusted comment",
                     .signature = MinisignSigner::signature_file_base64("ED", signer.key_id(), good,
                                                                        MinisignSigner::release_comment("1.1.1"),
                                                                        signer.raw_signature(good + comment)),
                     .served = package, .error = "trusted comment does not verify", .fetched = false});
    cases.push_back({.name = "wrong key id",
                     .signature = MinisignSigner::signature_file_base64("ED", wrong_id, good, comment,
                                                                        signer.raw_signature(good + comment)),
                     .served = package, .error = "signed with key", .fetched = false});
    // The manifest is not signed; the trusted comment is.
    cases.push_back({.name = "older package relabelled", .signature = signer.sign_release(package, "1.0.1"),
                     .served = package,
                     .error = "the update was refused: the package is signed as version 1.0.1, the feed announces it "
                              "as 1.1.0",
                     .fetched = false});
    // The signed version has to equal the announced one. Being newer than the running version is
    // not enough.
    cases.push_back({.name = "newer signed version than announced", .signature = signer.sign_release(package, "1.2.0"),
                     .served = package, .error = "signed as version 1.2.0, the feed announces it as 1.1.0",
                     .fetched = false});
    cases.push_back({.name = "signed for another platform",
                     .signature = signer.sign_release(package, "1.1.0", "windows-x86_64"), .served = package,
                     .error = "the update was refused: the package is signed for windows-x86_64, not for linux-x86_64",
                     .fetched = false});
    cases.push_back({.name = "trusted comment names no release", .signature = signer.sign(package), .served = package,
                     .error = "does not name a release", .fetched = false});
    cases.push_back({.name = "trusted comment of another product",
                     .signature = signer.sign(package, {.trusted_comment = "quorvanex 1.1.0 linux-x86_64"}),
                     .served = package, .error = "does not name a release", .fetched = false});
    // Checking the legacy form would hold the whole package in memory: it is
    // refused from the manifest, before the package is asked for, even when a
    // real release's signature had its algorithm turned from ED into Ed.
    cases.push_back({.name = "legacy form",
                     .signature = signer.sign(package, {.prehashed = false, .trusted_comment = comment}),
                     .served = package, .error = "the update was refused: the package's signature is in minisign's "
                                                 "legacy form", .fetched = false});
    cases.push_back({.name = "a release's ED turned into Ed",
                     .signature = MinisignSigner::signature_file_base64("Ed", signer.key_id(), good, comment,
                                                                        signer.raw_signature(good + comment)),
                     .served = package, .error = "only the pre-hashed form (\"ED\") is accepted", .fetched = false});
    cases.push_back({.name = "http package address", .scheme = "http", .signature = signed_110, .served = package,
                     .error = "not an https address", .fetched = false});
    // Signature and manifest agree on 1.0.1 here, so what refuses it is the comparison with the
    // running 1.0.2. `download` makes that comparison itself and does not rely on `check` having
    // been called.
    cases.push_back({.name = "older version", .version = "1.0.1", .signature = signer.sign_release(package, "1.0.1"),
                     .served = package, .error = "not newer than the running version 1.0.2", .fetched = false});
    cases.push_back({.name = "cut short", .signature = signed_110, .response = FakeResponse::text("").drop_body(1000),
                     .served = package, .error = "the package download failed"});
    // The peer does see a request for /moved, but the redirect's target is refused before it is
    // followed, so the package path is not reached.
    cases.push_back({.name = "redirect to http", .url_path = "/moved", .signature = signed_110, .served = package,
                     .error = "the redirect is not an https address", .fetched = false});
    cases.push_back({.name = "not found", .url_path = "/nothing", .signature = signed_110, .served = package,
                     .error = "the server answered 404 Not Found", .fetched = false});
    // The manifest's size bounds what is written.
    cases.push_back({.name = "more bytes than the manifest's size", .signature = signed_110,
                     .response = FakeResponse::text("").chunked_body(), .served = package, .size = package.size() - 1,
                     .error = "the package download failed: more than the " + std::to_string(package.size() - 1) +
                              " bytes the manifest announces arrived"});
    // The server would send on much later: the download stops at once.
    cases.push_back({.name = "more bytes, then a stall", .signature = signed_110,
                     .response = FakeResponse::text("").chunked_body().stall_body(200'000), .served = package,
                     .size = 1000, .error = "more than the 1000 bytes the manifest announces arrived"});
    // One byte too many in the manifest: 300,002 of 300,003 bytes arrive. The answer is chunked,
    // so the shortfall cannot be seen from a header and is found at the end of the body.
    cases.push_back({.name = "fewer bytes than the manifest's size", .signature = signed_110,
                     .response = FakeResponse::text("").chunked_body(), .served = package, .size = package.size() + 1,
                     .error = "the package download failed: " + std::to_string(package.size()) + " of " +
                              std::to_string(package.size() + 1) + " bytes arrived"});
    // This answer has a Content-Length, so the disagreement shows in the head. The package counts
    // as asked for, because the length is learned from the answer to that very request.
    cases.push_back({.name = "announced length differs from the manifest's size", .signature = signed_110,
                     .served = package, .size = package.size() + 100,
                     .error = "the server announces " + std::to_string(package.size()) + " bytes, the manifest " +
                              std::to_string(package.size() + 100)});

    peer.on("GET", "/moved", FakeResponse::with_status(302).header("Location", "http://127.0.0.1:9/pkg/quorvane"));
    // One updater serves all the cases, so a refused download must leave nothing in it that
    // changes the outcome of the next.
    auto u = make();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.response.body = c.served;
        peer.on("GET", "/pkg/quorvane", c.response);
        UpdateManifest m;
        m.version = *parse_semver(c.version);
        m.version_text = c.version;
        m.size = c.size.value_or(c.served.size());
        m.url = c.scheme + "://127.0.0.1:" + std::to_string(peer.port()) + c.url_path;
        m.signature = c.signature;
        // The peer's requests add up over the cases, so only the difference across this download
        // tells whether the package was asked for.
        const std::size_t asked_before = package_requests();
        const auto begin = std::chrono::steady_clock::now();
        auto staged = base::run_sync(u->download(m, {}));
        ASSERT_FALSE(staged);
        EXPECT_NE(staged.error().find(c.error), std::string::npos) << staged.error();
        // `make` allows 10 seconds for a download. Staying under 8 shows that the refusal came
        // from the fault itself and not from the deadline running out, which matters most for the
        // case where the server stalls.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(8)) << "waited for the deadline";
        EXPECT_EQ(package_requests() > asked_before, c.fetched);
        EXPECT_EQ(read_all(folder.exe), InstallFolder::kOld);
        // The partly written file beside the executable must be gone after a refusal as well.
        EXPECT_EQ(folder.files(), std::vector<std::string>{"quorvane"});
    }
}

// A package staged by hand: install checks the signed release on its own.
TEST_F(UpdaterTest, InstallRefusesAPackageWhoseSignedReleaseIsNotTheAnnouncedOne) {
    auto u = make();
    struct Case {
        const char* name;
        std::string signed_version;
        std::string platform = "linux-x86_64";
        std::string error;  // empty: installs
    };
    // The case that installs must come last: it replaces the executable, and the refused cases
    // compare it with the old content.
    const std::vector<Case> cases = {
        {"older signed version", "1.0.1", "linux-x86_64", "signed as version 1.0.1, the feed announces it as 1.1.0"},
        {"other platform", "1.1.0", "windows-x86_64", "signed for windows-x86_64"},
        {"the announced release", "1.1.0", "linux-x86_64", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = StagedFile::create_beside(folder.exe);
        ASSERT_TRUE(file) << file.error();
        ASSERT_TRUE(file->write("new program"));
        // Without this step `install` would refuse the file as not verified, and the check of the
        // release could not be seen. In a normal run `download` delivers the file ready for
        // installing.
        ASSERT_TRUE(file->seal());
        UpdateManifest m;
        m.version = *parse_semver("1.1.0");
        m.version_text = "1.1.0";
        // The length of "new program", so that the size gives no reason for a refusal.
        m.size = 11;
        // `download` would not hand out a package whose release differs from its manifest. Putting
        // the parts together by hand is what lets such a mismatch reach `install`.
        SignedRelease release{*parse_semver(c.signed_version), c.signed_version, c.platform};
        auto installed = u->install(StagedPackage{m, release, std::move(*file)});
        if (c.error.empty()) {
            ASSERT_TRUE(installed) << installed.error();
            EXPECT_EQ(read_all(folder.exe), "new program");
        } else {
            ASSERT_FALSE(installed);
            EXPECT_NE(installed.error().find(c.error), std::string::npos) << installed.error();
            EXPECT_EQ(read_all(folder.exe), InstallFolder::kOld);
        }
        EXPECT_EQ(folder.files(), std::vector<std::string>{"quorvane"});
    }
}

// An install that left the program at its old version: that version is not
// offered or downloaded again, a later one is.
TEST_F(UpdaterTest, AnIneffectiveVersionIsNotOfferedAgain) {
    const std::string package = "package";
    UpdaterOptions o;
    o.endpoint = peer.base_url() + "/updates/latest.json";
    o.pubkey = signer.public_key_base64();
    o.current_version = "1.0.2";
    o.executable = folder.exe;
    o.extra_root_pem = peer.ca_pem();
    // The version that an earlier install left without effect. It is far above the running 1.0.2,
    // so without this setting it would be offered.
    o.ineffective_version = "9.9.9";
    auto u = Updater::create(o);
    ASSERT_TRUE(u) << u.error();

    publish("9.9.9", package, signer.sign_release(package, "9.9.9"), FakeResponse::text(""));
    auto none = check(*u);
    ASSERT_TRUE(none) << none.error();
    EXPECT_FALSE(none->has_value());
    // The check gave no manifest, so one is built by hand to show that `download` refuses the
    // version on its own. Its size and signature are right, which leaves the earlier install as
    // the reason.
    UpdateManifest m;
    m.version = *parse_semver("9.9.9");
    m.version_text = "9.9.9";
    m.size = package.size();
    m.url = peer.base_url() + "/pkg/quorvane";
    m.signature = signer.sign_release(package, "9.9.9");
    auto refused = base::run_sync((*u)->download(m, {}));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("9.9.9 was installed before and the program still reported 1.0.2"),
              std::string::npos)
        << refused.error();
    EXPECT_EQ(package_requests(), 0u);

    // Ranks above 9.9.9 by number, though it would sort below it as text. The feed moving on by
    // one patch release is enough for updates to continue.
    publish("9.9.10", package, signer.sign_release(package, "9.9.10"), FakeResponse::text(""));
    auto later = check(*u);
    ASSERT_TRUE(later && *later);
    EXPECT_EQ((*later)->version_text, "9.9.10");
    auto staged = base::run_sync((*u)->download(**later, {}));
    ASSERT_TRUE(staged) << staged.error();
    EXPECT_EQ(staged->release.version_text, "9.9.10");
}

TEST(InstallRecord, TheNextStartTellsAnInstallThatDidNotChangeTheVersionFromOneThatNeverHappened) {
    quorvane::testing::TempDir dir{"quorvane-install-record-"};
    // The test does not create the "data" folder, so `write_install_record` has to manage without
    // it. The direct writes at the end of the test rely on the folder being there by then.
    const fs::path file = dir.path() / "data" / "updater.json";
    const fs::path running = dir.path() / "running-program";
    const std::string package = "the installed package";
    const std::string old_build = "the old build, still here";
    // Same length as the package with one bit changed, so the size alone cannot tell them apart
    // and the hash has to.
    std::string same_size = package;
    same_size.back() ^= 1;
    write_all(dir.path() / "package", package);
    const std::string hash = hash_text(*hash_file(dir.path() / "package"));
    const std::uint64_t size = package.size();
    // Each record made here carries the package's real hash and size, so the cases differ in
    // versions, in the reported flag and in what the running file holds.
    auto record = [&](std::string installed, std::string from, bool reported) {
        return InstallRecord{std::move(installed), std::move(from), reported, hash, size};
    };
    // One start of the program: the record found on disk, the version and file that are running,
    // and what must come out. `ineffective` is a version not to offer again, `unfinished` one
    // whose replacement never happened, and `report` tells whether this start is the one to
    // announce it.
    struct Case {
        const char* name;
        std::optional<InstallRecord> record;
        std::string running_version;
        std::string running_content;
        std::optional<std::string> ineffective;
        bool report;
        std::optional<InstallRecord> kept;  // what stays on disk afterwards
        std::optional<std::string> unfinished = std::nullopt;
    };
    // The running file's content decides between the two outcomes. With a record of 9.9.9
    // installed from 1.0.2 and 1.0.2 still running, a file that matches the hash means that the
    // install had no effect, and the record is kept with its reported flag set, so the next start
    // stays quiet. A file that does not match means that it was never put in place, and the record
    // goes, so 9.9.9 can be tried again.
    const std::vector<Case> cases = {
        {"nothing installed", std::nullopt, "1.0.2", old_build, std::nullopt, false, std::nullopt},
        {"the install took", record("1.1.0", "1.0.2", false), "1.1.0", package, std::nullopt, false, std::nullopt},
        {"the package runs and still reports the old version", record("9.9.9", "1.0.2", false), "1.0.2", package,
         "9.9.9", true, record("9.9.9", "1.0.2", true)},
        {"already reported", record("9.9.9", "1.0.2", true), "1.0.2", package, "9.9.9", false,
         record("9.9.9", "1.0.2", true)},
        {"changed by other means", record("9.9.9", "1.0.2", true), "1.0.5", package, std::nullopt, false, std::nullopt},
        // The process ended between the record and the replacement.
        {"the old build still runs", record("9.9.9", "1.0.2", false), "1.0.2", old_build, std::nullopt, false,
         std::nullopt, "9.9.9"},
        {"a file of the package's size that is not the package", record("9.9.9", "1.0.2", true), "1.0.2", same_size,
         std::nullopt, false, std::nullopt, "9.9.9"},
        // An older build's record says nothing of the package.
        {"a record without a hash", InstallRecord{"9.9.9", "1.0.2", false, "", 0}, "1.0.2", package, std::nullopt,
         false, std::nullopt, "9.9.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left. Removing a file that is not there is no error, which
        // the first case relies on.
        fs::remove(file);
        write_all(running, c.running_content);
        if (c.record) {
            ASSERT_TRUE(write_install_record(file, *c.record));
        }
        // This call both judges the record and updates or deletes it on disk, so the file is read
        // back afterwards to compare it with `kept`.
        const auto outcome = assess_last_install(file, c.running_version, running);
        EXPECT_EQ(outcome.ineffective_version, c.ineffective);
        EXPECT_EQ(outcome.report, c.report);
        EXPECT_EQ(outcome.unfinished_version, c.unfinished);
        EXPECT_EQ(read_install_record(file), c.kept);
    }
    // A damaged record is no record.
    write_all(file, "{\"installedVersion\":");
    EXPECT_FALSE(assess_last_install(file, "1.0.2", running).ineffective_version);
    // An older build's record still reads, without a hash.
    write_all(file, R"({"installedVersion":"9.9.9","fromVersion":"1.0.2","reported":true})");
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(read_install_record(file), (InstallRecord{"9.9.9", "1.0.2", true, "", 0}));
}

TEST(LeftoverPackages, OnlyUnlockedRegularFilesOfThePatternBesideTheExecutableGo) {
    InstallFolder f;
    quorvane::testing::TempDir elsewhere{"quorvane-leftover-target-"};
    // The target has a name that fits the pattern, but it lies in another folder. It can be
    // reached only through the link made below, so its survival shows that links are not followed.
    const fs::path target = elsewhere.path() / ".quorvane.update-target";
    write_all(target, "not ours");
    for (const char* name : {".quorvane.update-Ab12Cd", ".quorvane.update-x"}) write_all(f.dir / name, "partial");
    // Names of other programs or without the leading dot stay.
    for (const char* name : {"quorvane.update-Ab12Cd", ".other.update-Ab12Cd", ".quorvane.update-"})
        write_all(f.dir / name, "kept");
    // The link and the directory both have fitting names, and they stay because neither is a
    // regular file.
    fs::create_symlink(target, f.dir / ".quorvane.update-link");
    fs::create_directory(f.dir / ".quorvane.update-dir");
    // The nested file shows that the search does not go into subfolders.
    fs::create_directory(f.dir / "sub");
    write_all(f.dir / "sub" / ".quorvane.update-deep", "kept");
    // A download that runs in another copy holds its file.
    auto running = StagedFile::create_beside(f.exe);
    // This object must live until the end of the test: while it does, its file counts as in use,
    // and that is what keeps the file from being removed. The name is generated, so it is read
    // from the object for the comparison below.
    ASSERT_TRUE(running) << running.error();
    ASSERT_TRUE(running->write("half"));
    const std::string running_name = running->path().filename().string();

    auto removed = remove_leftover_packages(f.exe);
    // Removal follows the order of the directory, which is unspecified, so both lists are sorted
    // before they are compared.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{".quorvane.update-Ab12Cd", ".quorvane.update-x"}));
    auto left = f.files();
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {".other.update-Ab12Cd", ".quorvane.update-", ".quorvane.update-dir",
                                         ".quorvane.update-link", running_name, "quorvane", "quorvane.update-Ab12Cd",
                                         "sub"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(read_all(target), "not ours");
    EXPECT_TRUE(fs::exists(f.dir / "sub" / ".quorvane.update-deep"));
    EXPECT_EQ(read_all(running->path()), "half");
}

TEST_F(UpdaterTest, RedirectsWithinHttpsAreFollowed) {
    const std::string package = "small package";
    // The first redirect gives a path without a host, which has to be resolved against the address
    // that was asked; the one for the package gives a full address. Statuses 307 and 302 are both
    // followed.
    peer.on("GET", "/updates/latest.json", FakeResponse::with_status(307).header("Location", "/feed/v2.json"));
    peer.on("GET", "/feed/v2.json",
            FakeResponse::json(manifest("2.0.0", peer.base_url() + "/dl", signer.sign_release(package, "2.0.0"),
                                        package.size())));
    peer.on("GET", "/dl", FakeResponse::with_status(302).header("Location", peer.base_url() + "/pkg/quorvane"));
    peer.on("GET", "/pkg/quorvane", FakeResponse::text(package));
    auto u = make();
    auto found = check(u);
    ASSERT_TRUE(found && *found) << (found ? "no update" : found.error());
    auto staged = base::run_sync(u->download(**found, {}));
    ASSERT_TRUE(staged) << staged.error();
    ASSERT_TRUE(u->install(std::move(*staged)));
    EXPECT_EQ(read_all(folder.exe), package);
}

// What is installed is the very file that was verified: a file put in the
// staged package's place, or the package written to after its check, is
// refused, and the installed program stays.
TEST_F(UpdaterTest, APackageChangedBetweenVerifyAndInstallIsRefused) {
    const std::string package = big_package();
    const std::string other = "#!/bin/sh\necho not the verified program\n";
    // `tamper` gets the path of the staged file and acts between `download` and `install`, as
    // another process could.
    struct Case {
        const char* name;
        std::function<void(const fs::path& staged)> tamper;
        std::string error;
    };
    // The second case puts back the same bytes in a different file and is still refused, so
    // identity counts as well as content. In the third the file is the same one but its content
    // has grown, hence the other error text.
    const std::vector<Case> cases = {
        {"another file renamed over it",
         [&](const fs::path& p) {
             write_all(folder.dir / "other", other);
             fs::rename(folder.dir / "other", p);
         },
         "is no longer the package that was verified"},
        {"a copy of it renamed over it",
         [&](const fs::path& p) {
             fs::copy_file(p, folder.dir / "copy");
             fs::rename(folder.dir / "copy", p);
         },
         "is no longer the package that was verified"},
        {"written to through its name",
         [&](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << other; },
         "was changed after it was verified"},
        {"removed", [](const fs::path& p) { fs::remove(p); }, "is gone"},
    };
    auto u = make();
    peer.on("GET", "/pkg/quorvane", FakeResponse::text(package));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto staged = base::run_sync(u->download(announced(package), {}));
        ASSERT_TRUE(staged) << staged.error();
        // A finished download leaves the verified content's hash on the file, which the file made
        // by hand further down does not have.
        ASSERT_TRUE(staged->file.content_hash());
        c.tamper(staged->file.path());
        auto installed = u->install(std::move(*staged));
        ASSERT_FALSE(installed);
        EXPECT_NE(installed.error().find(c.error), std::string::npos) << installed.error();
        EXPECT_EQ(read_all(folder.exe), InstallFolder::kOld);
        // Holds for the replaced files too: whatever stood under the staged name is cleared away
        // after the refusal.
        EXPECT_EQ(folder.files(), std::vector<std::string>{"quorvane"});
    }
    // A staged file that was never verified is not installed either.
    auto unverified = StagedFile::create_beside(folder.exe);
    ASSERT_TRUE(unverified) << unverified.error();
    ASSERT_TRUE(unverified->write(other));
    // Finishing ends the writing but does not mark the content as verified, so `commit` still
    // refuses. The rule sits in the staged file itself and does not depend on `install` being the
    // caller.
    ASSERT_TRUE(unverified->finish());
    auto committed = unverified->commit();
    ASSERT_FALSE(committed);
    EXPECT_NE(committed.error().find("was not verified"), std::string::npos) << committed.error();
    EXPECT_EQ(read_all(folder.exe), InstallFolder::kOld);
}

// One deadline for the whole redirect chain and an idle timeout: a feed can
// neither restart the clock with each redirect nor hold a download open by
// trickling, and a server that stops sending is not waited for until the
// deadline; a slow link that keeps sending is.
TEST_F(UpdaterTest, TheDownloadHasOneDeadlineForItsRedirectsAndAnIdleTimeout) {
    using namespace std::chrono_literals;
    // Sent 250 bytes at a time with 250 ms between, these 3000 bytes make 12 pieces and take about
    // 3 seconds. That is past the 1500 ms deadline of one case, and longer than the 1500 ms idle
    // timeout of another, which still succeeds because no single pause comes near it.
    const std::string package(3000, 'p');
    const std::string where = "127.0.0.1:" + std::to_string(peer.port());
    struct Case {
        const char* name;
        std::chrono::milliseconds deadline, idle;
        int redirects;  // before the package, each answered after `redirect_delay`
        std::chrono::milliseconds redirect_delay;
        FakeResponse response;
        std::string error;  // empty: downloads
        // Ended well before the deadline (by the idle timeout).
        bool early = false;
    };
    // In the first row five redirects of 400 ms add up to 2000 ms, past the 1500 ms allowed,
    // though each alone is well within it. Where one limit is under test the other is set far away
    // or cannot be reached, so the error text shows which of them ended the download.
    const std::vector<Case> cases = {
        {"redirects each within the deadline, past it together", 1500ms, 20s, 5, 400ms, FakeResponse::text(""),
         "the package download failed: not done within the 1500 ms allowed, redirects included"},
        {"redirects within the deadline", 20s, 20s, 5, 100ms, FakeResponse::text(""), ""},
        {"a trickle past the deadline", 1500ms, 20s, 0, 0ms, FakeResponse::text("").trickle_body(250, 250ms),
         "the package download failed: not done within the 1500 ms allowed, redirects included (reading the answer "
         "body from " + where + ": operation timed out)"},
        {"a trickle that never pauses for the idle timeout", 30s, 1500ms, 0, 0ms,
         FakeResponse::text("").trickle_body(250, 250ms), ""},
        {"a server that stops sending mid-body", 60s, 1s, 1, 0ms, FakeResponse::text("").stall_body(1000),
         "the package download failed: reading the answer body from " + where + ": nothing arrived for 1 s", true},
        {"a server that never answers", 60s, 1s, 0, 0ms, FakeResponse::text("").delay_head(60s),
         "the package download failed: reading the answer from " + where + ": nothing arrived for 1 s", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds the chain from /hop/0 on. With five redirects /hop/4 leads to the package; with
        // none the loop does nothing and the download starts at the package's own path.
        for (int i = 0; i < c.redirects; ++i) {
            const std::string next = i + 1 < c.redirects ? "/hop/" + std::to_string(i + 1) : "/pkg/quorvane";
            peer.on("GET", "/hop/" + std::to_string(i),
                    FakeResponse::with_status(302).header("Location", next).delay_head(c.redirect_delay));
        }
        FakeResponse response = c.response;
        response.body = package;
        peer.on("GET", "/pkg/quorvane", response);
        // The limits are fixed when an updater is created, so each case needs a new one.
        auto u = make(std::nullopt, [&](UpdaterOptions& o) {
            o.download_deadline = c.deadline;
            o.idle_timeout = c.idle;
        });
        const auto begin = std::chrono::steady_clock::now();
        auto staged = base::run_sync(u->download(announced(package, c.redirects ? "/hop/0" : "/pkg/quorvane"), {}));
        if (c.error.empty()) {
            ASSERT_TRUE(staged) << staged.error();
            EXPECT_EQ(read_all(staged->file.path()), package);
            // Skips the checks for refusals. The folder check at the end would not hold here,
            // since the staged file still lies beside the executable.
            continue;
        }
        ASSERT_FALSE(staged);
        EXPECT_NE(staged.error().find(c.error), std::string::npos) << staged.error();
        if (c.early) {
            // Half the deadline is 30 seconds for these cases, far above the idle timeout of 1
            // second, so a slow machine does not fail the test but waiting for the deadline does.
            EXPECT_LT(std::chrono::steady_clock::now() - begin, c.deadline / 2) << "waited for the deadline";
        }
        EXPECT_EQ(folder.files(), std::vector<std::string>{"quorvane"});
    }

    // The check's deadline covers its redirects too.
    for (int i = 0; i < 3; ++i)
        peer.on("GET", i == 0 ? "/updates/latest.json" : "/feed/" + std::to_string(i),
                FakeResponse::with_status(307).header("Location", "/feed/" + std::to_string(i + 1)).delay_head(400ms));
    // The end of a chain of three redirects of 400 ms each. They take 1200 ms together, so the
    // check's limit of 1 second runs out before this answer can be used.
    peer.on("GET", "/feed/3", FakeResponse::json(manifest("1.1.0", peer.base_url() + "/pkg/quorvane", "x", 1)));
    auto u = make(std::nullopt, [](UpdaterOptions& o) { o.check_deadline = 1s; });
    auto checked = check(u);
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().find("the update check failed: not done within the 1 s allowed, redirects included"),
              std::string::npos)
        << checked.error();
}

TEST(InstallationFile, UpdateEndpointOnlyWhenPresentAndWellFormed) {
    const fs::path file = fs::temp_directory_path() / ("quorvane-installation-" + std::to_string(::getpid()) + ".json");
    // No content means that the file does not exist, which is different from a file that cannot be
    // parsed. Both must give no endpoint.
    struct Case {
        std::optional<std::string> content;
        std::optional<std::string> endpoint;
    };
    // An empty address, a number in place of a text and broken JSON are all treated like a missing
    // setting: reading does not fail, it just gives no endpoint. Other keys in the file do not
    // disturb it.
    const std::vector<Case> cases = {
        {R"({"updateEndpoint":"https://127.0.0.1:4443/updates/latest.json","apiUrl":"x"})",
         "https://127.0.0.1:4443/updates/latest.json"},
        {R"({"apiUrl":"https://stats.example"})", std::nullopt},
        {R"({"updateEndpoint":""})", std::nullopt},
        {R"({"updateEndpoint":7})", std::nullopt},
        {"{not json", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Needed for the last case, which expects no file at all and would otherwise read the one
        // the case before it wrote.
        fs::remove(file);
        if (c.content) write_all(file, *c.content);
        EXPECT_EQ(infrastructure::installation::read_installation_settings(file).update_endpoint, c.endpoint)
            << c.content.value_or("<none>");
    }
    fs::remove(file);
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    // The path is the configuration folder from the environment, then a folder named after the
    // application id, then the fixed file name.
    EXPECT_EQ(infrastructure::installation::installation_file_path("gg.quorvane.app"),
              fs::path("/cfg/gg.quorvane.app/installation.json"));
}
