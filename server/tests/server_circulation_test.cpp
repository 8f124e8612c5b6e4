// Circulation at the service: copies that keep a book's quantity, card numbers,
// the desk's check-out, check-in and renew with each refusal's own reason, due
// dates past closed days, the loan rules, and a library made before copies.
#include <atomic>
#include <chrono>
#include <thread>

#include <doctest/doctest.h>

#include "crypto.h"
#include "test_support.h"

using namespace sbtest;

namespace {

// A new book with `copies` copies; returns {slug, id}.
std::pair<std::string, std::int64_t> newBook(const std::string& title, int copies)
{
    // Each form field is given as name, content, file name and content type; the last two stay
    // empty for plain values. The service makes the copies itself from the quantity.
    const Reply reply = api().postForm("/api/admin/books",
        {{"title", title, "", ""}, {"description", "For circulation tests.", "", ""},
            {"published_at", "2020-01-01", "", ""}, {"quantity", std::to_string(copies), "", ""},
            {"thumbnail", tinyPng(), "c.png", "application/octet-stream"}},
        adminToken());
    // Stops the case with the raw reply in the message, since without a slug and an id the caller
    // cannot go on.
    if (reply.status != 201)
        FAIL("book create answered " << reply.status << " " << reply.raw);
    return {reply.body["data"]["slug"], reply.body["data"]["id"].get<std::int64_t>()};
}

// The limit of 1000 puts all copies on one page, so callers can use the size of the list as the
// number of copies. Without the last two arguments it asks the shared server as administrator; a
// case with a server of its own passes both.
Json copiesOf(const std::string& slug, const Api& through = api(), const std::string& token = adminToken())
{
    const Reply reply = through.get("/api/admin/books/" + slug + "/copies?page=1&limit=1000", token);
    REQUIRE(reply.status == 200);
    return reply.body["data"]["data"];
}

// Read from the public book page without a token, so it is the number a reader sees.
std::int64_t quantityOf(const std::string& slug)
{
    return api().get("/api/books/" + slug).body["data"]["quantity"].get<std::int64_t>();
}

std::string cardOf(std::int64_t userId)
{
    return api().get("/api/admin/users/" + std::to_string(userId), adminToken()).body["data"]["card"];
}

// Hands back the reply unchecked, so that callers can test refusals as well as lends. The patron
// may be a card number, an e-mail address or a user id.
Reply checkout(const std::string& patron, const std::string& item)
{
    return api().post("/api/admin/desk/checkout", {{"patron", patron}, {"item", item}}, adminToken());
}

// The action is the last part of the path, "renew" or "checkin". Both need just the copy, since
// the open lend is found from it.
Reply desk(const std::string& action, const std::string& item)
{
    return api().post("/api/admin/desk/" + action, {{"item", item}}, adminToken());
}

// Sends the changed fields alone; the service keeps the others as they were. A refused change ends
// the case, as the checks after it would test the wrong rules.
void setPolicy(const Json& changes)
{
    const Reply reply = api().put("/api/admin/policy", changes, adminToken());
    REQUIRE_MESSAGE(reply.status == 200, reply.raw);
}

// Puts the lend's due date `days` from today, as time passing would.
void moveDue(const ServerProcess& server, std::int64_t lendId, int days)
{
    // Writes to the library directly and so goes round the rules of the desk. A negative number of
    // days makes the lend late.
    server.openStore()
        ->prepare("UPDATE lends SET finish_date = ? WHERE id = ?")
        .bindAll(dateFromToday(days, false) + "T00:00:00.000", lendId)
        .run();
}

// Restores the defaults a test changed, so that the other cases of this
// executable (which share one server) lend by them.
struct DefaultPolicyAfter {
    ~DefaultPolicyAfter()
    {
        // Runs when the case is left by a failed REQUIRE too, because that unwinds the stack. The
        // fields left out here are ones that no case in this executable succeeds in changing.
        api().put("/api/admin/policy",
            {{"loan_days", 14}, {"max_renewals", 2}, {"max_loans", 10}, {"block_when_overdue", true},
                {"closed_weekdays", Json::array()}, {"closed_dates", Json::array()}},
            adminToken());
    }
};

}  // namespace

// Follows one book's quantity through every way its copies can change: made, lost, found again,
// removed by a lower quantity, added by a higher one and deleted singly.
TEST_CASE("copies_keep_the_quantity_and_barcodes_are_unique_without_regard_to_case")
{
    const auto [slug, bookId] = newBook("Counted Copies", 3);
    Json copies = copiesOf(slug);
    REQUIRE(copies.size() == 3);
    for (const auto& copy : copies) {
        const std::string barcode = copy["barcode"];
        CHECK(barcode.size() >= 7);
        CHECK_EQ(barcode[0], 'C');
        // The search starts at position 1, past the letter, so everything after the C has to be a
        // digit.
        CHECK(barcode.find_first_not_of("0123456789", 1) == std::string::npos);
        CHECK_EQ(copy["status"], "available");
        CHECK_EQ(copy["book"]["slug"], slug);
        CHECK(copy["lend"].is_null());
    }

    const Reply given
        = api().post("/api/admin/books/" + slug + "/copies", {{"barcode", "Shelf-7.a"}, {"shelf", "B2"}}, adminToken());
    // A copy added by hand keeps its barcode as typed and raises the quantity from 3 to 4.
    REQUIRE(given.status == 201);
    CHECK_EQ(given.body["data"]["barcode"], "Shelf-7.a");
    CHECK_EQ(given.body["data"]["shelf"], "B2");
    CHECK_EQ(quantityOf(slug), 4);
    // Two other spellings of the barcode just given, and one that the service made itself: all
    // three count as taken.
    for (const std::string taken :
        {std::string("SHELF-7.A"), std::string("shelf-7.a"), copies[0]["barcode"].get<std::string>()}) {
        const Reply again = api().post("/api/admin/books/" + slug + "/copies", {{"barcode", taken}}, adminToken());
        CHECK_EQ(again.status, 422);
        CHECK_EQ(again.firstError(), std::string("The barcode has already been taken."));
    }
    // A space, a semicolon, letters outside ASCII and a barcode of 33 characters are refused. The
    // hyphen and the dot of Shelf-7.a above are allowed.
    for (const auto* malformed : {"two words", "semi;colon", "ÄÖ", "123456789012345678901234567890123"})
        CHECK_EQ(api()
                     .post("/api/admin/books/" + slug + "/copies", {{"barcode", malformed}}, adminToken())
                     .firstErrorField(),
            std::string("barcode"));
    // Scanned in any case, the copy is found.
    CHECK_EQ(api().get("/api/admin/desk/lookup/SHELF-7.A", adminToken()).body["data"]["copy"]["barcode"], "Shelf-7.a");

    // Lost copies leave the quantity; found again, they count again.
    CHECK_EQ(api().put("/api/admin/copies/shelf-7.a", {{"status", "lost"}}, adminToken()).status, 200);
    CHECK_EQ(quantityOf(slug), 3);
    // A copy gets on loan through a check-out, not by setting its status, so this value is
    // refused.
    CHECK_EQ(api().put("/api/admin/copies/shelf-7.a", {{"status", "on_loan"}}, adminToken()).status, 422);
    CHECK_EQ(api().put("/api/admin/copies/shelf-7.a", {{"status", "available"}}, adminToken()).status, 200);
    CHECK_EQ(quantityOf(slug), 4);

    // A copy on loan is neither marked nor removed; lowering the quantity
    // removes free copies only, and is refused when too few are free.
    const auto [reader, readerId] = api().newReader("Copy Keeper");
    const std::string first = copies[0]["barcode"];
    // From here one of the four copies is on loan and three are free, which the quantity changes
    // below depend on.
    REQUIRE(checkout(cardOf(readerId), first).status == 201);
    const Reply marked = api().put("/api/admin/copies/" + first, {{"status", "repair"}}, adminToken());
    CHECK_EQ(marked.status, 409);
    CHECK_EQ(marked.body["meta"]["message"], "This copy is on loan to Copy Keeper: check it in first.");
    const Reply removed = api().del("/api/admin/copies/" + first, adminToken());
    CHECK_EQ(removed.status, 409);
    CHECK_EQ(removed.body["meta"]["message"], "This copy is on loan to Copy Keeper: check it in before removing it.");
    // A form can only be posted, so the _method field says that a PUT is meant. No cover is sent.
    const auto editBook = [&](int quantity) {
        return api().postForm("/api/admin/books/" + slug,
            {{"_method", "PUT", "", ""}, {"title", "Counted Copies", "", ""}, {"description", "Edited.", "", ""},
                {"published_at", "2020-01-01", "", ""}, {"quantity", std::to_string(quantity), "", ""}},
            adminToken());
    };
    // Reaching 0 would mean removing the copy on loan, so the change is refused as a whole and the
    // quantity stays 4.
    const Reply tooLow = editBook(0);
    CHECK_EQ(tooLow.status, 422);
    CHECK_EQ(tooLow.firstErrorField(), std::string("quantity"));
    CHECK_EQ(quantityOf(slug), 4);
    // Goes from 4 to 1 by removing the three free copies; the one on loan must be the one that
    // remains.
    CHECK_EQ(editBook(1).status, 200);
    copies = copiesOf(slug);
    REQUIRE(copies.size() == 1);
    CHECK_EQ(copies[0]["barcode"], first);
    CHECK_EQ(copies[0]["status"], "on_loan");
    CHECK_EQ(copies[0]["lend"]["user"]["id"], readerId);
    // Four new copies are made beside the one still on loan.
    CHECK_EQ(editBook(5).status, 200);
    CHECK_EQ(copiesOf(slug).size(), 5);
    CHECK_EQ(quantityOf(slug), 5);
    // The last of the five, which is one of the copies just made and therefore free to be deleted.
    const std::string free = copiesOf(slug)[4]["barcode"];
    CHECK_EQ(api().del("/api/admin/copies/" + free, adminToken()).status, 204);
    CHECK_EQ(quantityOf(slug), 4);
    // Deleting the same copy again finds nothing and answers 404.
    CHECK_EQ(api().del("/api/admin/copies/" + free, adminToken()).status, 404);
    CHECK_EQ(api().get("/api/admin/books/" + slug + "/copies", readerToken()).status, 403);
}

// Checks the card that a new account is given, then an edit that leaves it out, one that replaces
// it and two that are refused.
TEST_CASE("cards_are_made_unique_and_editable")
{
    const auto [token, userId] = api().newReader("Card Holder");
    const std::string made = cardOf(userId);
    CHECK_EQ(made[0], 'P');
    CHECK(made.size() >= 7);
    CHECK(made.find_first_not_of("0123456789", 1) == std::string::npos);

    const Json user = api().get("/api/admin/users/" + std::to_string(userId), adminToken()).body["data"];
    Json body = {{"name", user["name"]}, {"email", user["email"]}, {"address", "Here"}, {"role_id", 2}};
    CHECK_EQ(api().put("/api/admin/users/" + std::to_string(userId), body, adminToken()).status, 200);
    CHECK_EQ(cardOf(userId), made);  // a form that sends no card keeps it
    body["card"] = "LIB-0042";
    CHECK_EQ(api().put("/api/admin/users/" + std::to_string(userId), body, adminToken()).status, 200);
    CHECK_EQ(cardOf(userId), "LIB-0042");
    // The card is looked up in lower case and still finds its owner.
    CHECK_EQ(api().get("/api/admin/desk/lookup/lib-0042", adminToken()).body["data"]["patron"]["id"], userId);

    const auto [otherToken, otherId] = api().newReader("Card Taker");
    const Json other = api().get("/api/admin/users/" + std::to_string(otherId), adminToken()).body["data"];
    // The same number in other letters: cards, like barcodes, are unique without regard to case.
    Json taking = {{"name", other["name"]}, {"email", other["email"]}, {"role_id", 2}, {"card", "lib-0042"}};
    const Reply taken = api().put("/api/admin/users/" + std::to_string(otherId), taking, adminToken());
    CHECK_EQ(taken.status, 422);
    CHECK_EQ(taken.firstError(), std::string("The card number has already been taken."));
    // The owner check is out of the way with this value, so the refusal is about the form of the
    // card.
    taking["card"] = "has space";
    CHECK_EQ(api().put("/api/admin/users/" + std::to_string(otherId), taking, adminToken()).firstErrorField(),
        std::string("card"));
}

// One patron is taken through lending, renewing, being late and returning. The limits are changed
// on the way, so that each refusal has a single possible reason.
TEST_CASE("the_desk_checks_out_in_and_renews_with_each_refusal_its_own_message")
{
    // Declared before anything is changed, so the default rules come back however the case ends.
    DefaultPolicyAfter restore;
    // Small limits, so that two lends and one renewal are enough to reach them.
    setPolicy({{"max_loans", 2}, {"max_renewals", 1}, {"loan_days", 14}});
    const auto [slug, bookId] = newBook("Desk Work", 4);
    const Json copies = copiesOf(slug);
    // The copies have fixed parts: a is lent, renewed and returned late, b is the second lend that
    // fills the allowance, c is in repair, and d stays free throughout.
    const std::string a = copies[0]["barcode"], b = copies[1]["barcode"], c = copies[2]["barcode"],
                      d = copies[3]["barcode"];
    const auto [token, readerId] = api().newReader("Desk Patron");
    const auto [otherToken, otherId] = api().newReader("Other Patron");
    const std::string card = cardOf(readerId);

    const Reply lent = checkout(card, a);
    REQUIRE(lent.status == 201);
    CHECK_EQ(lent.body["data"]["user"]["id"], readerId);
    CHECK_EQ(lent.body["data"]["copy"]["barcode"], a);
    CHECK_EQ(lent.body["data"]["due_date"], dateFromToday(14, false));
    CHECK_EQ(lent.body["data"]["returned"], false);
    const auto lendId = lent.body["data"]["id"].get<std::int64_t>();
    // The patron by e-mail and by id too.
    const Json patron = api().get("/api/admin/users/" + std::to_string(readerId), adminToken()).body["data"];
    // This second lend brings the patron to the limit of 2, which the "allowance" case below
    // needs.
    REQUIRE(checkout(patron["email"], b).status == 201);

    CHECK_EQ(api().put("/api/admin/copies/" + c, {{"status", "repair"}}, adminToken()).status, 200);
    struct Refusal {
        const char* name;
        std::string patron, item, field, message;
    };
    // The cases for a copy on loan and one in repair use the other patron, who has no lends. With
    // the first patron the allowance would be a second reason for refusing. The "allowance" case
    // in turn uses the free copy d.
    const Refusal refusals[] = {
        {"unknown patron", "NO-SUCH-CARD", d, "patron", "No patron has the card, e-mail or id \"NO-SUCH-CARD\"."},
        {"unknown item", card, "NO-SUCH-COPY", "item", "No copy has the barcode \"NO-SUCH-COPY\"."},
        {"no item", card, "", "item", "Scan or type the copy's barcode."},
        {"on loan", cardOf(otherId), a, "item",
            "This copy is already on loan to Desk Patron, due " + dateFromToday(14, false) + "."},
        {"in repair", cardOf(otherId), c, "item", "This copy is in repair: mark it available before lending it."},
        {"allowance", card, d, "patron", "Desk Patron already has 2 books on loan, the most the library allows."},
    };
    for (const auto& r : refusals) {
        CAPTURE(r.name);
        const Reply refused = checkout(r.patron, r.item);
        CHECK_EQ(refused.status, 422);
        CHECK_EQ(refused.firstErrorField(), r.field);
        CHECK_EQ(refused.firstError(), r.message);
    }

    // Renew: from the later of today and the old due date; then the limit.
    const Reply renewed = desk("renew", a);
    REQUIRE(renewed.status == 200);
    // The first due date was 14 days from today and a renewal adds the loan period of 14 to it,
    // which makes 28.
    CHECK_EQ(renewed.body["data"]["due_date"], dateFromToday(28, false));
    CHECK_EQ(renewed.body["data"]["renewals"], 1);
    // One renewal is the most this policy allows, so the second is refused.
    const Reply again = desk("renew", a);
    CHECK_EQ(again.status, 422);
    CHECK_EQ(again.firstError(), std::string("This lend has been renewed 1 time, the most the library allows."));
    CHECK_EQ(desk("renew", d).firstError(), std::string("This copy is not on loan."));

    // A late lend blocks the patron's borrowing and its own renewal.
    setPolicy({{"max_loans", 5}, {"max_renewals", 5}});
    // The limits were raised just before: with 2 of 5 lends and 1 of 5 renewals used, lateness is
    // the one reason left for the refusals that follow.
    moveDue(server(), lendId, -3);
    // Copy d is free, so the refusal concerns the patron and names the late book with its date.
    const Reply blocked = checkout(card, d);
    CHECK_EQ(blocked.firstErrorField(), std::string("patron"));
    CHECK_EQ(blocked.firstError(),
        "Desk Patron has a late book (Desk Work, due " + dateFromToday(-3, false)
            + "): it must come back before anything more is lent.");
    CHECK_EQ(
        desk("renew", a).firstError(), std::string("This lend is late: it must come back before it can be renewed."));
    const Json found = api().get("/api/admin/desk/lookup/" + card, adminToken()).body["data"];
    CHECK_EQ(found["kind"], "patron");
    // Both open lends are listed, the late one first.
    CHECK_EQ(found["lends"].size(), 2);
    CHECK_EQ(found["lends"][0]["late"], true);
    // A lookup tells the desk beforehand the same reason that a check-out would give.
    CHECK_EQ(found["refusal"], blocked.firstError());

    // Check-in says how late; the copy is on the shelf again and cannot be checked in twice.
    const Reply back = desk("checkin", a);
    REQUIRE(back.status == 200);
    // The lend was due three days ago, and the days are counted from then until today.
    CHECK_EQ(back.body["data"]["late_days"], 3);
    CHECK_EQ(back.body["data"]["lend"]["returned"], true);
    CHECK(back.body["data"]["hold"].is_null());
    CHECK_EQ(desk("checkin", a).firstError(), std::string("This copy is not on loan."));
    // Lending the copy again shows that it is back on the shelf; the patron is given by user id
    // this time.
    CHECK_EQ(checkout(std::to_string(otherId), a).status, 201);
    CHECK_EQ(api().get("/api/admin/desk/lookup/NOTHING-HERE", adminToken()).status, 404);
    // The copy b really is on loan, so the refusal comes from the reader's role and not from the
    // state of the copy.
    CHECK_EQ(api().post("/api/admin/desk/checkin", {{"item", b}}, token).status, 403);
}

TEST_CASE("due_dates_are_moved_past_closed_weekdays_and_dates")
{
    DefaultPolicyAfter restore;
    const auto [slug, bookId] = newBook("Closed Days", 3);
    const Json copies = copiesOf(slug);
    const auto [token, readerId] = api().newReader("Calendar Reader");
    const std::string card = cardOf(readerId);
    // The weekday 10 days from now, 1 = Monday.
    const auto weekdayIn = [](int days) {
        using namespace std::chrono;
        // The clock is cut down to whole days in UTC before the days are added. The ISO encoding
        // runs from 1 for Monday to 7 for Sunday, where the library's usual one starts with Sunday
        // as 0.
        return static_cast<int>(
            std::chrono::weekday(floor<std::chrono::days>(system_clock::now()) + std::chrono::days(days))
                .iso_encoding());
    };
    // The plain due date, day 10, falls on the closed weekday, and days 11 and 12 are closed
    // dates, so day 13 is the first open one. The date has to be tested again after each move,
    // against both lists. The closed weekday does not return before day 17.
    setPolicy(Json{{"loan_days", 10}, {"closed_weekdays", Json::array({weekdayIn(10)})},
        {"closed_dates", Json::array({dateFromToday(11, false), dateFromToday(12, false)})}});
    const Reply lent = checkout(card, copies[0]["barcode"]);
    REQUIRE(lent.status == 201);
    CHECK_EQ(lent.body["data"]["due_date"], dateFromToday(13, false));
    setPolicy({{"closed_weekdays", Json::array()}, {"closed_dates", Json::array()}});
    // With both lists empty, the same loan period ends on day 10 itself.
    CHECK_EQ(checkout(card, copies[1]["barcode"]).body["data"]["due_date"], dateFromToday(10, false));
}

TEST_CASE("the_policy_is_checked_field_by_field_and_kept_in_the_library")
{
    DefaultPolicyAfter restore;
    // These are the defaults only if the earlier cases put back what they changed, as
    // DefaultPolicyAfter does.
    const Json defaults = api().get("/api/admin/policy", adminToken()).body["data"];
    CHECK_EQ(defaults,
        Json{{"loan_days", 14}, {"max_renewals", 2}, {"max_loans", 10}, {"hold_pickup_days", 7}, {"due_soon_days", 2},
            {"overdue_notice_days", {1, 7, 14}}, {"block_when_overdue", true}, {"closed_weekdays", Json::array()},
            {"closed_dates", Json::array()}});
    struct Bad {
        const char* field;
        Json value;
    };
    // Values out of range, of the wrong type, repeated, or not a date in the calendar. All seven
    // weekdays closed is refused as well: no day would be left to move a due date to.
    const Bad bad[] = {{"loan_days", 0}, {"loan_days", "14"}, {"max_loans", 0}, {"max_renewals", -1},
        {"hold_pickup_days", 91}, {"due_soon_days", 2.5}, {"overdue_notice_days", {7, 7}},
        {"overdue_notice_days", "1,7"}, {"block_when_overdue", 1}, {"closed_weekdays", {0}},
        {"closed_weekdays", {1, 2, 3, 4, 5, 6, 7}}, {"closed_dates", {"2027-02-30"}}, {"closed_dates", {"tomorrow"}}};
    for (const auto& b : bad) {
        const std::string what = std::string(b.field) + " = " + b.value.dump();
        CAPTURE(what);
        // A valid loan_days goes along with the bad field, to show that the good half is not
        // stored either. Where loan_days is itself the bad field, the next line replaces it.
        Json body = {{"loan_days", 21}};
        body[b.field] = b.value;
        const Reply refused = api().put("/api/admin/policy", body, adminToken());
        CHECK_EQ(refused.status, 422);
        CHECK(refused.body["error"].contains(b.field));
        // One entry in the errors: the valid field beside the bad one is not reported.
        CHECK_EQ(refused.body["error"].size(), 1);
    }
    CHECK_EQ(api().get("/api/admin/policy", adminToken()).body["data"], defaults);  // nothing of a refused change

    // The lists are sent out of order, and one date twice, to see in which form they are kept.
    const Reply changed = api().put("/api/admin/policy",
        {{"loan_days", 21}, {"closed_weekdays", {7, 6}}, {"closed_dates", {"2027-12-25", "2027-12-24", "2027-12-25"}}},
        adminToken());
    REQUIRE(changed.status == 200);
    // Weekdays come back sorted, and so do the dates, with the repeated one kept once: three sent,
    // two stored.
    CHECK_EQ(changed.body["data"]["closed_weekdays"], Json{6, 7});
    CHECK_EQ(changed.body["data"]["closed_dates"], Json{"2027-12-24", "2027-12-25"});
    CHECK_EQ(changed.body["data"]["max_loans"], 10);  // untouched fields stay
    CHECK_EQ(api().get("/api/admin/policy", adminToken()).body["data"], changed.body["data"]);
    CHECK_EQ(api().get("/api/admin/policy", readerToken()).status, 403);
    // The capabilities are read without a token, so a client can learn about circulation before
    // anyone signs in.
    CHECK_EQ(api().get("/api/capabilities").body["data"]["circulation"], 1);
}

// What the service offers and what it does have to agree: on PostgreSQL the capability is absent
// and asking anyway answers 409.
TEST_CASE("the_backup_download_is_offered_where_the_service_can_make_it")
{
    const Json offered = api().get("/api/capabilities").body["data"];
    const Reply backup = api().get("/api/admin/backup", adminToken());
    if (onPostgres()) {
        CHECK_FALSE(offered.contains("backup"));
        CHECK_EQ(backup.status, 409);
    } else {
        CHECK_EQ(offered["backup"], 1);
        CHECK_EQ(backup.status, 200);
    }
}

// Two readers ask for the same copy from two threads, and one of them must be refused whichever
// comes first.
TEST_CASE("two_checkouts_of_one_copy_at_the_same_instant_make_one_lend")
{
    // Eight copies give eight rounds, as a single one might miss the overlap. Even a reader who
    // wins all of them stays below the default limit of 10 lends, so a refusal is about the copy
    // and not the allowance.
    const auto [slug, bookId] = newBook("Contested Copy", 8);
    const Json copies = copiesOf(slug);
    const auto [tokenA, idA] = api().newReader("Racer A");
    const auto [tokenB, idB] = api().newReader("Racer B");
    const std::string cardA = cardOf(idA), cardB = cardOf(idB);
    for (const auto& copy : copies) {
        // Both threads count themselves in and spin until the other has arrived, so that the two
        // requests go out as close together as possible. A new counter is made for every round.
        std::atomic<int> ready{0};
        int statusA = 0, statusB = 0;
        const auto race = [&](const std::string& card, int& status) {
            ++ready;
            while (ready < 2) { }
            status = checkout(card, copy["barcode"]).status;
        };
        // std::thread copies its arguments, so the references are wrapped; the statuses would
        // otherwise not reach the variables read after the joins.
        std::thread a(race, std::cref(cardA), std::ref(statusA));
        std::thread b(race, std::cref(cardB), std::ref(statusB));
        a.join();
        b.join();
        // One lend and one proper refusal: counting the 422 as well rules out a server error for
        // the loser.
        CHECK_EQ((statusA == 201) + (statusB == 201), 1);
        CHECK_EQ((statusA == 422) + (statusB == 422), 1);
    }
    // The replies alone could hide a second lend, so the stored ones are counted: the eight rounds
    // must leave exactly eight.
    CHECK_EQ(api()
                 .get("/api/admin/lends/search/" + segment("contested copy") + "?limit=1000", adminToken())
                 .body["data"]["total_records"],
        copies.size());
}

// Builds a library by hand with open and returned lends but neither copies nor cards, lets the
// service open it, and checks what was made from those rows. A second restart must add nothing.
TEST_CASE("an_old_library_gets_copies_and_cards_when_first_opened")
{
    // Started once and stopped again, so that the old tables can be put in place while no service
    // is using the library.
    ServerProcess server({.demo = false});
    server.stop();
    {
        // The library as the version before copies left it.
        std::unique_ptr<sb::Connection> store;
        std::string serial = "INTEGER PRIMARY KEY", email = "TEXT NOT NULL UNIQUE COLLATE NOCASE";
        if (onPostgres()) {
            store = server.openStore();
            // Dropping the schema takes everything in it along, so the extension is created again
            // for the CITEXT column used below.
            store->execute("DROP SCHEMA public CASCADE; CREATE SCHEMA public; CREATE EXTENSION citext;");
            serial = "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
            email = "CITEXT NOT NULL UNIQUE";
        } else {
            // The write-ahead log and its shared-memory file belong to the removed library and go
            // with it, so that nothing of them meets the new one.
            for (const char* suffix : {"", "-wal", "-shm"})
                std::filesystem::remove(server.dataDir() / (std::string("library.sqlite3") + suffix));
            store = server.openStore();
        }
        // One schema text serves both databases; the key and e-mail columns are filled in because
        // their types differ. The books carry a quantity, and a lend refers to a book and not to a
        // copy.
        const std::string schema = "CREATE TABLE roles (id BIGINT PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
                                   "created_at TEXT NOT NULL, updated_at TEXT NOT NULL);"
                                   "CREATE TABLE users (id "
            + serial + ", name TEXT NOT NULL, email " + email
            + ", address TEXT, password_hash TEXT NOT NULL, role_id BIGINT NOT NULL REFERENCES roles(id), "
              "created_at TEXT NOT NULL, updated_at TEXT NOT NULL);"
              "CREATE TABLE books (id "
            + serial
            + ", title TEXT NOT NULL, slug TEXT NOT NULL UNIQUE, description TEXT, cover_file TEXT, published_at TEXT, "
              "quantity BIGINT NOT NULL CHECK (quantity >= 0), publisher_id BIGINT, created_at TEXT NOT NULL, "
              "updated_at TEXT NOT NULL);"
              "CREATE TABLE lends (id "
            + serial
            + ", user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE, book_id BIGINT NOT NULL REFERENCES "
              "books(id) ON DELETE CASCADE, start_date TEXT NOT NULL, finish_date TEXT NOT NULL, returned BIGINT NOT "
              "NULL DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);"
              "INSERT INTO roles VALUES (1, 'admin', 'then', 'then'), (2, 'user', 'then', 'then');";
        store->execute(schema.c_str());
        // Has to come before hashSecret, which the next statement uses.
        sb::initCrypto();
        // The administrator gets a real hash, because the case signs in with that password. The
        // reader never signs in, so any text will do.
        store
            ->prepare("INSERT INTO users (name, email, password_hash, role_id, created_at, updated_at) VALUES "
                      "('Old Admin', 'old-admin@silverbrook.test', ?, 1, 'then', 'then'), "
                      "('Old Reader', 'old-reader@silverbrook.test', 'x', 2, 'then', 'then')")
            .bindAll(sb::hashSecret("old-admin-secret"))
            .run();
        store->execute("INSERT INTO books (title, slug, quantity, created_at, updated_at) VALUES "
                       "('Old Three', 'old-three', 3, 'then', 'then'), ('Old Two', 'old-two', 2, 'then', 'then');");
        // The ids follow the order of the rows. Lend 1 is open and lend 2 returned, both for Old
        // Three; lends 3 and 4 are open and take both copies of Old Two.
        const std::string lends = "INSERT INTO lends (user_id, book_id, start_date, finish_date, returned, created_at, "
                                  "updated_at) VALUES (2, 1, '2026-12-01', '"
            + dateFromToday(20, false)
            + "', 0, 'then', 'then'), (2, 1, '2026-11-01', '2026-11-10', 1, 'then', 'then'), "
              "(2, 2, '2026-12-01', '2027-06-01', 0, 'then', 'then'), "
              "(1, 2, '2026-12-01', '2027-06-01', 0, 'then', 'then');";
        store->execute(lends.c_str());
    }
    // The service meets the old tables on this start and adds the copies and cards to them.
    server.restart();
    const Api through(server);
    const std::string admin = through.login("old-admin@silverbrook.test", "old-admin-secret");
    const auto check = [&] {
        const Json three = copiesOf("old-three", through, admin);
        // A quantity of 3 becomes three copies. The open lend takes the first, and the returned
        // one takes none, so two are available.
        REQUIRE(three.size() == 3);
        CHECK_EQ(three[0]["status"], "on_loan");
        CHECK_EQ(three[0]["lend"]["id"], 1);
        CHECK_EQ(three[1]["status"], "available");
        CHECK_EQ(three[2]["status"], "available");
        const Json two = copiesOf("old-two", through, admin);
        REQUIRE(two.size() == 2);
        CHECK_EQ(two[0]["status"], "on_loan");
        CHECK_EQ(two[1]["status"], "on_loan");
        CHECK_EQ(through.get("/api/books/old-three").body["data"]["quantity"], 3);
        // The cards of old accounts are made from the user id, filled up with zeros to six digits.
        CHECK_EQ(through.get("/api/admin/users/1", admin).body["data"]["card"], "P000001");
        CHECK_EQ(through.get("/api/admin/users/2", admin).body["data"]["card"], "P000002");
        const Json lend = through.get("/api/admin/lends/1", admin).body["data"];
        // The lend and the copy have to point at each other, and the due date stays the one stored
        // before.
        CHECK_EQ(lend["copy"]["barcode"], three[0]["barcode"]);
        CHECK_EQ(lend["due_date"], dateFromToday(20, false));
        // A lend returned before copies existed is kept in the history without a copy.
        CHECK(through.get("/api/admin/lends/2", admin).body["data"]["copy"].is_null());
    };
    check();
    // The old lends are checked in at the desk; a new account gets a card of its own.
    const Reply back
        = through.post("/api/admin/desk/checkin", {{"item", copiesOf("old-two", through, admin)[0]["barcode"]}}, admin);
    CHECK_EQ(back.status, 200);
    // The first copy of Old Two went to the earlier of its two lends, number 3.
    CHECK_EQ(back.body["data"]["lend"]["id"], 3);
    const auto [token, newId] = through.newReader("New Reader");
    const std::string card = through.get("/api/admin/users/" + std::to_string(newId), admin).body["data"]["card"];
    // The library starts with two users, so the new id has one digit, and five zeros before it
    // make up the six: id 3 gives P000003.
    CHECK_EQ(card, "P00000" + std::to_string(newId));
    // Opened again, nothing is made twice.
    through.post("/api/admin/desk/checkout",
        {{"patron", card}, {"item", copiesOf("old-two", through, admin)[0]["barcode"]}}, admin);
    // The token from before is used after this restart too, so sign-ins are kept in the library.
    // The copy lent just now must not lead to another being made.
    server.restart();
    CHECK_EQ(copiesOf("old-three", through, admin).size(), 3);
    CHECK_EQ(copiesOf("old-two", through, admin).size(), 2);
}

// Two books with five copies of chosen barcodes are searched by title, date and range, singly and
// combined, and then with queries that have to be refused.
TEST_CASE("the_copies_search_finds_by_title_date_added_and_barcode_range")
{
    // A quantity of 0 keeps the service from making copies with barcodes of its own, so the lists
    // below hold just the five added here.
    const auto [older, olderId] = newBook("Quillwork Almanac", 0);
    const auto [newer, newerId] = newBook("Quillwork Bestiary", 0);
    for (const auto* barcode : {"QW1", "QW99"})
        REQUIRE(
            api().post("/api/admin/books/" + older + "/copies", {{"barcode", barcode}}, adminToken()).status == 201);
    for (const auto* barcode : {"qw100", "QW101", "QWX100"})
        REQUIRE(
            api().post("/api/admin/books/" + newer + "/copies", {{"barcode", barcode}}, adminToken()).status == 201);
    // The search by date goes by when the book was added, so the date is written to the book's row
    // and not to its copies.
    const auto added = [&](std::int64_t id, const std::string& when) {
        server().openStore()->prepare("UPDATE books SET created_at = ? WHERE id = ?").bindAll(when, id).run();
    };
    // The two books are one second apart on either side of midnight UTC, so a date read in another
    // time zone would put one of them on the wrong day.
    added(olderId, "1990-01-31T23:59:59.000000Z");
    added(newerId, "1990-02-01T00:00:00.000000Z");

    const auto barcodesOf = [](const std::string& query) {
        const Reply reply = api().get("/api/admin/copies?" + query, adminToken());
        REQUIRE_MESSAGE(reply.status == 200, reply.raw);
        std::vector<std::string> barcodes;
        for (const auto& copy : reply.body["data"]["data"])
            barcodes.push_back(copy["barcode"]);
        // The total counts all matches and the list holds one page of them, so the total can be
        // larger but not smaller.
        CHECK_EQ(reply.body["data"]["total_records"].get<std::size_t>() >= barcodes.size(), true);
        return barcodes;
    };
    using List = std::vector<std::string>;
    // Numbers compare as numbers and letters without regard to case, either end first.
    CHECK_EQ(barcodesOf("from=qw100&to=QW1"), List{"QW1", "QW99", "qw100"});
    // Compared as text, QW101 would come before QW99 and the range would be empty.
    CHECK_EQ(barcodesOf("from=QW99&to=QW101"), List{"QW99", "qw100", "QW101"});
    // The letters have to be the same and not just begin alike: QWX100 is in this range, while
    // QW100 and QW101 are not.
    CHECK_EQ(barcodesOf("from=QWX0&to=QWX999999"), List{"QWX100"});
    CHECK_EQ(barcodesOf("search=QUILLWORK"), List{"QW1", "QW99", "qw100", "QW101", "QWX100"});
    // Added on the day or after it, in UTC.
    CHECK_EQ(barcodesOf("search=quillwork&since=1990-02-01"), List{"qw100", "QW101", "QWX100"});
    // All filters apply together: the date lets both books in, and the range then leaves out QW101
    // and QWX100.
    CHECK_EQ(barcodesOf("search=quillwork&since=1990-01-31&from=QW0&to=QW100"), List{"QW1", "QW99", "qw100"});
    // A search without matches is an empty page with status 200, not an error.
    CHECK(barcodesOf("search=quillwork&since=1990-02-02").empty());
    // Every filter ends in a page like every other list.
    const Reply second = api().get("/api/admin/copies?search=quillwork&page=2&limit=2", adminToken());
    CHECK_EQ(second.body["data"]["total_records"], 5);
    // Five matches at two a page make three pages, the last holding one. The second page begins
    // with the third match, qw100.
    CHECK_EQ(second.body["data"]["total_page"], 3);
    REQUIRE(second.body["data"]["data"].size() == 2);
    CHECK_EQ(second.body["data"]["data"][0]["barcode"], "qw100");
    CHECK_EQ(second.body["data"]["data"][0]["book"]["slug"], newer);

    // A date needs two-digit months and days and has to exist. A range needs both ends, and the
    // error names the missing one. Ends with different letters, without a number or with another
    // character are refused; %25 is the encoded percent sign.
    for (const auto& [query, field] : std::vector<std::pair<std::string, std::string>>{{"since=1990-2-1", "since"},
             {"since=1990-02-30", "since"}, {"since=yesterday", "since"}, {"from=QW1", "to"}, {"to=QW1", "from"},
             {"from=QW1&to=AB5", "to"}, {"from=QW&to=QW5", "to"}, {"from=Q%25&to=Q5", "to"}}) {
        const Reply refused = api().get("/api/admin/copies?" + query, adminToken());
        CHECK_MESSAGE(refused.status == 422, query);
        CHECK_MESSAGE(refused.firstErrorField() == field, query);
    }
    CHECK_EQ(api().get("/api/admin/copies", readerToken()).status, 403);
}
