// The dealer's profile over its whole life, a model that predicts (RapidCheck's
// state model): the real main window on two data folders A and B of one dealer
// ID, logging in (LoginSetup, through the login table that names the person),
// out (LogoutSequence through the main window's logout host) and closing
// without a logout, with korzgw's side alone played at the library's boundary
// (its message and file channels). The model keeps where every setting lives
// (each folder's files, korzgw's stored copy, every copy set aside), the
// marks, the persons as the numbers korzgw gave them and the person who last
// worked in each folder, and from them predicts for every command which copy
// a folder holds after it, what is set aside and where, what korzgw stores
// and what the dealer is told in a box; its rule of whose a folder is is its
// own ("a folder is the person's who last worked in it"), not the client's
// marks. After every command the real folders, marks, records, korzgw's copy
// and boxes are compared with it. It draws writes of Group.ini and window
// groups, the download's and uploads' answers (the default profile's refused
// among them), failing writes of the folder, the marks and the archive (the
// write place's fault points), a rename of a restore that fails or the
// program dying there, the program dying while korzgw keeps an upload or
// before, the close without a logout, korzgw's copy damaged, a clock that
// moves, the ID given to a second, a third... person (korzgw numbers each
// anew and holds none for him), and a folder an earlier version left (no
// person recorded). The generators are biased toward copies that meet.
// Every write's path is held to its row of the client's write list.
// ctest runs it at a fixed seed and size; scripts/model-tests.sh profile runs
// it long with a random seed (RC_PARAMS). The sequences a run found are rows.
#include "ProfileLifeModel.h"
#include "ProfileLifeSystem.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>
#include <sstream>

using namespace profilelife;

namespace
{

// ---------------------------------------------------------------------------
// The commands.

using Cmd = rc::state::Command<Model, Life>;

// Runs a command's part on the system and compares it with the model after it.
template <class Run> void runAndCompare(const Cmd &cmd, const Model &before, Life &life, Run run)
{
    Model after = before;
    cmd.apply(after);
    const int first = life.boxes.count();
    life.setNow(clockAt(after.seconds));
    run();
    life.failing(Fault::None);
    // The program's boxes up to its death; then it is gone.
    const int place = life.running;
    const int last = life.atDeath ? life.boxesAtDeath : life.boxes.count();
    if (after.run.place < 0 && place >= 0)
        life.end();
    try {
        holds(life, after, place, first, last);
    } catch (const rc::detail::CaseResult &result) {
        // Every failure as it comes, also one shrinking cannot make again.
        std::ostringstream shown;
        cmd.show(shown);
        std::fprintf(stderr, "ProfileLife: after \"%s\": %s\n", shown.str().c_str(),
                     result.description.c_str());
        throw;
    }
}

// The places where the person the ID names now did not work last: the
// folders of two persons meet there.
std::vector<int> othersPlaces(const Model &m)
{
    std::vector<int> places;
    for (int p = 0; p < 2; ++p)
        if (m.place[p].worker != m.korzgw.person)
            places.push_back(p);
    return places;
}

// Biased toward copies that meet: mostly the other place than the last
// program's (his copy there and korzgw's changed apart), or one where
// another person worked.
int drawnPlace(const Model &m)
{
    const std::vector<int> others = othersPlaces(m);
    switch (*rc::gen::inRange(0, 5)) {
    case 0:
    case 1:
    case 2:
        if (m.lastPlace >= 0)
            return 1 - m.lastPlace;
        break;
    case 3:
        if (!others.empty())
            return *rc::gen::elementOf(others);
        break;
    default:
        break;
    }
    return *rc::gen::inRange(0, 2);
}

struct StartOn : Cmd {
    int p;
    explicit StartOn(const Model &m) : p(drawnPlace(m)) {}
    explicit StartOn(int place) : p(place) {}
    void checkPreconditions(const Model &m) const override { RC_PRE(m.run.place < 0); }
    void apply(Model &m) const override
    {
        m.run = Session();
        m.run.place = m.lastPlace = p;
        m.told.clear();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] { life.start(p); });
    }
    void show(std::ostream &os) const override { os << "start on " << (p ? "B" : "A"); }
};

bool meeting(const Model &m)
{
    const Place &p = m.place[m.run.place];
    return p.marked || (p.worker && *p.worker != m.korzgw.person);
}

struct LogIn : Cmd {
    KorzgwChannels::Download download;
    KorzgwChannels::Upload defaultUpload;
    Renames renames;
    Fault fault;
    // Biased toward a swap that fails where copies meet: a folder that holds
    // changes korzgw has not, or another person's.
    explicit LogIn(const Model &m)
        : download(*rc::gen::weightedElement<KorzgwChannels::Download>(
              {{meeting(m) ? 12 : 6, KorzgwChannels::Download::Send},
               {1, KorzgwChannels::Download::Refuse4},
               {1, KorzgwChannels::Download::Refuse5},
               {1, KorzgwChannels::Download::Break}})),
          defaultUpload(*rc::gen::weightedElement<KorzgwChannels::Upload>(
              {{2, KorzgwChannels::Upload::Store}, {1, KorzgwChannels::Upload::Refuse4}})),
          renames(*rc::gen::weightedOneOf<Renames>(
              {{meeting(m) ? 1 : 9, rc::gen::just(Renames{})},
               {3, rc::gen::build<Renames>(
                       rc::gen::set(&Renames::kind, rc::gen::element(Renames::Fails, Renames::Fails,
                                                                     Renames::Dies)),
                       rc::gen::set(&Renames::nth, rc::gen::element(1, 1, 1, 2, 3)),
                       rc::gen::set(&Renames::noExchange, rc::gen::arbitrary<bool>()))}})),
          fault(*rc::gen::weightedElement<Fault>(
              {{6, Fault::None}, {1, Fault::Marks}, {1, Fault::Archive}}))
    {
    }
    LogIn(KorzgwChannels::Download d, KorzgwChannels::Upload u = KorzgwChannels::Upload::Store,
          Renames r = {}, Fault f = Fault::None)
        : download(d), defaultUpload(u), renames(r), fault(f)
    {
    }
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(m.run.place >= 0 && !m.run.loggedIn);
    }
    void apply(Model &m) const override
    {
        Predict predict(m, renames, fault);
        // The archive's download that cannot be saved fails it.
        const bool saved = download == KorzgwChannels::Download::Send && m.korzgw.stored;
        const KorzgwChannels::Download d =
            fault == Fault::Archive && saved ? KorzgwChannels::Download::Break : download;
        try {
            predict.logIn(d, defaultUpload);
        } catch (const Died &) {
            m.run = Session();
        }
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] {
            life.failing(fault);
            life.logIn(download, defaultUpload, renames);
        });
    }
    void show(std::ostream &os) const override
    {
        os << "log in: korzgw answers " << download;
        if (defaultUpload != KorzgwChannels::Upload::Store)
            os << ", refuses a default profile";
        if (renames.kind != Renames::None)
            os << ", rename " << renames.nth
               << (renames.kind == Renames::Fails ? " fails" : ": the program dies");
        if (renames.noExchange)
            os << " (no exchange)";
        os << fault;
    }
};

struct WriteGroupIni : Cmd {
    Fault fault;
    WriteGroupIni()
        : fault(*rc::gen::weightedElement<Fault>(
              {{6, Fault::None}, {1, Fault::Folder}, {1, Fault::Marks}}))
    {
    }
    explicit WriteGroupIni(Fault f) : fault(f) {}
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(m.run.loggedIn && m.place[m.run.place].user.has_value());
    }
    void apply(Model &m) const override
    {
        Predict predict(m, {}, fault);
        predict.writeGroupIni(predict.write());
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] {
            life.failing(fault);
            life.writeGroupIni(m.next);
        });
    }
    void show(std::ostream &os) const override { os << "a window writes Group.ini" << fault; }
};

struct SaveGroup : Cmd {
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(m.run.loggedIn && m.place[m.run.place].user.has_value());
    }
    void apply(Model &m) const override
    {
        Predict predict(m);
        predict.saveGroup(predict.write());
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] { life.saveGroup(m.next); });
    }
    void show(std::ostream &os) const override { os << "a window group is saved"; }
};

// Biased toward copies that meet: while the other place holds changes
// korzgw has not, korzgw mostly stores this one's (both then changed apart);
// otherwise it mostly does not (this one's changes stay).
KorzgwChannels::Upload drawnUpload(const Model &m)
{
    const bool otherMarked = m.run.place >= 0 && m.place[1 - m.run.place].marked;
    return *rc::gen::weightedElement<KorzgwChannels::Upload>(
        {{otherMarked ? 8 : 2, KorzgwChannels::Upload::Store},
         {2, KorzgwChannels::Upload::Refuse4},
         {1, KorzgwChannels::Upload::Silent},
         {1, KorzgwChannels::Upload::StoreThenDie},
         {1, KorzgwChannels::Upload::DieBefore}});
}

struct LogOut : Cmd {
    KorzgwChannels::Upload upload;
    Fault fault;
    explicit LogOut(const Model &m)
        : upload(drawnUpload(m)), fault(*rc::gen::weightedElement<Fault>(
                                      {{6, Fault::None}, {1, Fault::Marks}, {1, Fault::Archive}}))
    {
    }
    explicit LogOut(KorzgwChannels::Upload u, Fault f = Fault::None) : upload(u), fault(f) {}
    void checkPreconditions(const Model &m) const override { RC_PRE(m.run.loggedIn); }
    void apply(Model &m) const override
    {
        Predict predict(m, {}, fault);
        if (!predict.logOut(upload))
            m.run = Session();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] {
            life.failing(fault);
            life.logOut(upload);
        });
    }
    void show(std::ostream &os) const override { os << "log out: korzgw " << upload << fault; }
};

struct Close : Cmd {
    KorzgwChannels::Upload upload;
    explicit Close(const Model &m) : upload(drawnUpload(m)) {}
    explicit Close(KorzgwChannels::Upload u) : upload(u) {}
    void checkPreconditions(const Model &m) const override { RC_PRE(m.run.place >= 0); }
    void apply(Model &m) const override
    {
        Predict predict(m);
        predict.close(upload);
        m.run = Session();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] { life.close(upload); });
    }
    void show(std::ostream &os) const override
    {
        os << "the program is closed without a logout: korzgw " << upload;
    }
};

struct Dies : Cmd {
    void checkPreconditions(const Model &m) const override { RC_PRE(m.run.place >= 0); }
    void apply(Model &m) const override
    {
        m.run = Session();
        m.told.clear();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] {
            std::lock_guard<std::mutex> g(life.korzgw.lock);
            life.died();
        });
    }
    void show(std::ostream &os) const override { os << "the program dies"; }
};

bool numberGiven(const Model &m, const std::string &number)
{
    const std::vector<std::string> &given = m.korzgw.numbers;
    return std::find(given.begin(), given.end(), number) != given.end();
}

// korzgw removes the user and a manager adds another person under his ID:
// korzgw gives him a number of his own (any the login table's five digits
// hold, never one given before) and holds no copy for him.
struct AnotherPerson : Cmd {
    std::string number;
    explicit AnotherPerson(const Model &m)
        : number(*rc::gen::suchThat(
              rc::gen::weightedOneOf<std::string>(
                  {{1, rc::gen::element<std::string>("00000", "99999", "00002")},
                   {2, rc::gen::map(rc::gen::inRange(0, 100000),
                                    [](int n) {
                                        char text[8];
                                        std::snprintf(text, sizeof text, "%05d", n);
                                        return std::string(text);
                                    })}}),
              [&m](const std::string &n) { return !numberGiven(m, n); }))
    {
    }
    explicit AnotherPerson(std::string n) : number(std::move(n)) {}
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(!m.run.loggedIn && !numberGiven(m, number));
    }
    void apply(Model &m) const override
    {
        m.korzgw.stored.reset();
        m.korzgw.damaged = false;
        m.korzgw.numbers.push_back(number);
        m.korzgw.person = int(m.korzgw.numbers.size()) - 1;
        m.told.clear();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] {
            std::lock_guard<std::mutex> g(life.korzgw.lock);
            life.korzgw.stored.reset();
            life.korzgw.userNumber = number;
        });
    }
    void show(std::ostream &os) const override
    {
        os << "another person under the ID (number " << number << ")";
    }
};

// A folder as an earlier version left it: no person recorded beside it.
struct EarlierVersion : Cmd {
    int p;
    EarlierVersion() : p(*rc::gen::inRange(0, 2)) {}
    explicit EarlierVersion(int place) : p(place) {}
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(m.run.place != p && m.place[p].worker.has_value());
    }
    void apply(Model &m) const override
    {
        m.place[p].worker.reset();
        m.told.clear();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life,
                      [&] { ::unlink((life.root(p) + "UpLoad/" + User + ".person").c_str()); });
    }
    void show(std::ostream &os) const override
    {
        os << (p ? "B" : "A") << "'s folder as an earlier version left it";
    }
};

// korzgw's stored copy is damaged: cut, empty, or every file one folder down.
struct KorzgwDamages : Cmd {
    int how;
    KorzgwDamages() : how(*rc::gen::inRange(0, 3)) {}
    explicit KorzgwDamages(int h) : how(h) {}
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(m.korzgw.stored.has_value() && !m.korzgw.damaged && !m.run.loggedIn);
    }
    void apply(Model &m) const override
    {
        m.korzgw.damaged = true;
        m.told.clear();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] {
            std::lock_guard<std::mutex> g(life.korzgw.lock);
            std::string &bytes = *life.korzgw.stored;
            if (how == 0) {
                bytes = bytes.substr(0, 600);
            } else if (how == 1) {
                bytes = tarOf(std::vector<std::pair<std::string, std::string>>{});
            } else {
                std::vector<std::pair<std::string, std::string>> down;
                QTemporaryDir out;
                writeFileBytes(out.path().toStdString() + "/a.tar", bytes);
                ArchiveFiles::Untar(out.path().toStdString() + "/a.tar",
                                    out.path().toStdString() + "/x");
                for (const QString &f : QDir(out.path() + "/x").entryList(QDir::Files))
                    down.emplace_back(
                        "profile/" + f.toStdString(),
                        readFileBytes(out.path().toStdString() + "/x/" + f.toStdString()));
                bytes = tarOf(down);
            }
        });
    }
    void show(std::ostream &os) const override
    {
        const char *names[] = {"cut", "empty", "one folder down"};
        os << "korzgw's copy is damaged: " << names[how];
    }
};

struct TimePasses : Cmd {
    int seconds;
    TimePasses() : seconds(*rc::gen::element(1, 1, 3600)) {}
    explicit TimePasses(int s) : seconds(s) {}
    void apply(Model &m) const override
    {
        m.seconds += seconds;
        m.told.clear();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [] {});
    }
    void show(std::ostream &os) const override { os << seconds << " s pass"; }
};

// The commands as the program's own menus allow them, biased toward logins
// and logouts on both folders with writes between them.
rc::Gen<std::shared_ptr<const Cmd>> next(const Model &m)
{
    using rc::state::gen::execOneOfWithArgs;
    // While a folder holds changes korzgw has not, a new person mostly waits:
    // the copies of one person meet first.
    const bool pending = m.place[0].marked || m.place[1].marked;
    if (m.run.place < 0)
        return pending
                   ? execOneOfWithArgs<StartOn, StartOn, StartOn, StartOn, StartOn, StartOn,
                                       StartOn, StartOn, StartOn, StartOn, AnotherPerson,
                                       TimePasses>()(m)
                   : execOneOfWithArgs<StartOn, StartOn, StartOn, StartOn, StartOn, StartOn,
                                       StartOn, StartOn, AnotherPerson, AnotherPerson,
                                       AnotherPerson, KorzgwDamages, TimePasses, EarlierVersion>()(
                         m);
    if (!m.run.loggedIn)
        return pending ? execOneOfWithArgs<LogIn, LogIn, LogIn, LogIn, LogIn, LogIn, LogIn, LogIn,
                                           Close, Close, Dies, AnotherPerson>()(m)
                       : execOneOfWithArgs<LogIn, LogIn, LogIn, LogIn, LogIn, LogIn, Close, Dies,
                                           AnotherPerson>()(m);
    // On the other place than one holding changes, his copy changes at
    // korzgw too.
    if (m.place[1 - m.run.place].marked)
        return execOneOfWithArgs<WriteGroupIni, WriteGroupIni, WriteGroupIni, SaveGroup, LogOut,
                                 LogOut, Close, Close>()(m);
    return execOneOfWithArgs<WriteGroupIni, WriteGroupIni, WriteGroupIni, SaveGroup, LogOut, Close,
                             Close, Dies>()(m);
}

rc::detail::TestParams modelParams(int runs, int size, bool fixed = false)
{
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    if (fixed || !std::getenv("RC_PARAMS")) {
        params.seed = 1;
        params.maxSuccess = runs;
        params.maxSize = size;
    }
    return params;
}

template <class Property>
void checkModel(const char *id, Property property, int runs, int size, bool fixed = false)
{
    rc::detail::TestMetadata metadata;
    metadata.id = id;
    metadata.description = id;
    const auto result =
        rc::detail::checkTestable(property, metadata, modelParams(runs, size, fixed));
    if (!result.template is<rc::detail::SuccessResult>()) {
        std::ostringstream ss;
        rc::detail::printResultMessage(result, ss);
        FAIL() << ss.str();
    }
}

} // namespace

TEST(ProfileLife, EveryLoginAndLogoutEndsAsTheModelPredicts)
{
    checkModel(
        "ProfileLife/EveryLoginAndLogoutEndsAsTheModelPredicts",
        [] {
            Life life;
            rc::state::check(Model{}, life, &next);
        },
        60, 100);
}

namespace
{

using Down = KorzgwChannels::Download;
using Up = KorzgwChannels::Upload;
template <class C, class... A> std::shared_ptr<const Cmd> step(A... args)
{
    return std::make_shared<const C>(args...);
}

} // namespace

// The sequences that found a fault, run as they were found (shrunk).
TEST(ProfileLife, TheSequencesThatFoundAFaultEndAsPredicted)
{
    const struct {
        const char *name;
        rc::state::Commands<Cmd> commands;
    } rows[] = {
        {"a longer run's: a folder whose download failed went up over korzgw's copy (seed "
         "1441117372)",
         {step<StartOn>(1), step<LogIn>(Down::Send), step<WriteGroupIni>(Fault::None), step<Dies>(),
          step<KorzgwDamages>(2), step<StartOn>(0), step<LogIn>(Down::Send),
          step<WriteGroupIni>(Fault::None), step<LogOut>(Up::Store), step<Dies>(), step<StartOn>(1),
          step<LogIn>(Down::Refuse4), step<LogOut>(Up::StoreThenDie), step<Dies>(),
          step<StartOn>(0), step<LogIn>(Down::Send, Up::Store, Renames{Renames::Dies, 2, false})}},
        {"a 150-second run's: the same, after a refusal 0005 and a failed rename",
         {step<StartOn>(1), step<LogIn>(Down::Break), step<WriteGroupIni>(Fault::None),
          step<Dies>(), step<StartOn>(0), step<LogIn>(Down::Send), step<WriteGroupIni>(Fault::None),
          step<Dies>(), step<KorzgwDamages>(2), step<StartOn>(1), step<LogIn>(Down::Send),
          step<LogOut>(Up::Store), step<Dies>(), step<StartOn>(0),
          step<LogIn>(Down::Refuse5, Up::Store, Renames{Renames::Fails, 1, false}),
          step<LogOut>(Up::Store), step<Dies>(), step<StartOn>(1), step<LogIn>(Down::Send)}},
        {"another person under the ID logs in on the old one's folder",
         {step<StartOn>(0), step<LogIn>(Down::Send), step<SaveGroup>(), step<LogOut>(Up::Store),
          step<AnotherPerson>("00002"), step<LogIn>(Down::Send), step<LogOut>(Up::Store)}},
        {"a new dealer's window group set aside stays nowhere behind",
         {step<StartOn>(0), step<LogIn>(Down::Refuse4), step<SaveGroup>(), step<Dies>(),
          step<StartOn>(0), step<LogIn>(Down::Send), step<LogOut>(Up::Store)}},
        {"a change whose mark could not be written, then korzgw's copy changed elsewhere",
         {step<StartOn>(0), step<LogIn>(Down::Send), step<LogOut>(Up::Store),
          step<LogIn>(Down::Send), step<WriteGroupIni>(Fault::Marks), step<Dies>(),
          step<StartOn>(1), step<LogIn>(Down::Send), step<SaveGroup>(), step<LogOut>(Up::Store),
          step<Dies>(), step<StartOn>(0), step<LogIn>(Down::Send)}},
        {"a folder whose download failed, closed marked: not sent (a slip planted in the rule)",
         {step<StartOn>(0), step<LogIn>(Down::Send), step<WriteGroupIni>(Fault::None),
          step<LogOut>(Up::StoreThenDie), step<StartOn>(0), step<LogIn>(Down::Refuse5),
          step<Close>(Up::Store)}},
        {"a swap that fails sets korzgw's copy aside and tells it (a slip planted in the rule)",
         {step<StartOn>(0), step<LogIn>(Down::Send), step<LogOut>(Up::Store),
          step<LogIn>(Down::Send, Up::Store, Renames{Renames::Fails, 1, false})}},
        {"seed 561561932 at 300 x 100: another person inherits a folder that never agreed with a "
         "stored copy",
         {step<StartOn>(0), step<LogIn>(Down::Send, Up::Store, Renames{}, Fault::Marks),
          step<SaveGroup>(), step<LogOut>(Up::Store, Fault::Marks), step<AnotherPerson>("00002"),
          step<LogIn>(Down::Send, Up::Refuse4), step<SaveGroup>()}},
        {"never agreed, then inherited: the first person's uploads all refused",
         {step<StartOn>(0), step<LogIn>(Down::Send, Up::Refuse4), step<SaveGroup>(),
          step<LogOut>(Up::Refuse4), step<AnotherPerson>("00002"), step<LogIn>(Down::Send),
          step<LogOut>(Up::Store), step<Close>(Up::Store), step<StartOn>(1),
          step<LogIn>(Down::Send)}},
        {"the second PC: the old person's folder there set aside too, though korzgw sends the "
         "new one's copy",
         {step<StartOn>(0), step<LogIn>(Down::Send), step<SaveGroup>(), step<Close>(Up::Store),
          step<StartOn>(1), step<LogIn>(Down::Send), step<WriteGroupIni>(Fault::None),
          step<Close>(Up::Store), step<AnotherPerson>("00002"), step<StartOn>(0),
          step<LogIn>(Down::Send), step<Close>(Up::Store), step<StartOn>(1),
          step<LogIn>(Down::Send)}},
        {"both copies changed and the swap fails: korzgw's copy is set aside and named",
         {step<StartOn>(0), step<LogIn>(Down::Send), step<LogOut>(Up::Store),
          step<LogIn>(Down::Send), step<WriteGroupIni>(Fault::None), step<Dies>(), step<StartOn>(1),
          step<LogIn>(Down::Send), step<WriteGroupIni>(Fault::None), step<Close>(Up::Store),
          step<StartOn>(0), step<LogIn>(Down::Send, Up::Store, Renames{Renames::Fails, 1, false})}},
        {"a folder of only Group.ini whose record could not be written is korzgw's copy (seed 4 "
         "at 60 x 100)",
         {step<StartOn>(1), step<LogIn>(Down::Send, Up::Store, Renames{}, Fault::Archive),
          step<Close>(Up::Refuse4), step<StartOn>(0),
          step<LogIn>(Down::Send, Up::Store, Renames{Renames::Fails, 1, false}),
          step<WriteGroupIni>(Fault::None), step<Close>(Up::Store), step<StartOn>(1),
          step<LogIn>(Down::Send, Up::Refuse4, Renames{}, Fault::Marks), step<Dies>(),
          step<StartOn>(1),
          step<LogIn>(Down::Send, Up::Refuse4, Renames{Renames::Fails, 1, false})}},
        {"the default profile's upload refused: the folder goes up at the logout",
         {step<StartOn>(0), step<LogIn>(Down::Send, Up::Refuse4), step<LogOut>(Up::Store),
          step<LogIn>(Down::Send)}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        checkModel(
            row.name,
            [&] {
                Life life;
                rc::state::runAll(row.commands, Model{}, life);
            },
            1, 1, true);
    }
}
