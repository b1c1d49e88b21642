// One empire's frame step with diplomacy at work: its script AI ticks, a trait's tick hook runs, and the treaties
// it offered tick their clauses. The figure per update, by the number of treaties in force.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/session_state.h"
#include "bench/bench_engines.h"
#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/empire.h"
#include "empire/empire_library.h"
#include "empire/empire_registry.h"
#include "empire/traits.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

namespace {

const char* const benchScript = R"(
class Mind {
	float elapsed = 0;
	Mind(Empire@ e) {}
	void tick(Empire@ e, float t) { elapsed += t; }
	void onDiplomaticMessage(Empire@ e, Empire@ from, DiploMsg@ m) { m.finish(); }
}
float pulse = 0;
void tickTrait(Empire@ e, float t, float rate) { pulse += t * rate; }
ClauseState tickClause(Clause@ c, Empire@ a, Empire@ b, double t) { return CS_NOCHANGE; }
)";

const char* const clauseFile = "<treaties><clause id=\"pact\" name=\"Pact\" desc=\"A pact\">"
                               "<hook type=\"tick\" func=\"bench::tickClause\"/></clause></treaties>";
const char* const traitFile = "<traits><trait id=\"steady\" name=\"Steady\" desc=\"d\">"
                              "<hook type=\"tick\" func=\"bench::tickTrait\" arg0=\"2\"/></trait></traits>";

// The empire library's registrations, made once for the program.
bool registerEmpiresOnce()
{
    static const bool registered = (registerEmpireLibrary(), true);
    return registered;
}

// The engines with the empire library's registrations and the bench module, one clause and one trait.
struct Game {
    Game() : registered(registerEmpiresOnce()), engines(benchScript)
    {
        writeFile("bench_treaties.xml", clauseFile);
        writeFile("bench_traits.xml", traitFile);
        loadClauses("bench_treaties.xml");
        loadTraitsFile("bench_traits.xml");
        createSpecialEmpires();
    }
    ~Game()
    {
        clearEmpires();
        clearClauses();
        clearTraits();
        std::remove("bench_treaties.xml");
        std::remove("bench_traits.xml");
    }
    static void writeFile(const char* name, const char* text)
    {
        if (FILE* file = std::fopen(name, "wb")) {
            std::fputs(text, file);
            std::fclose(file);
        }
    }

    bool registered;
    BenchEngines engines;
};

void BM_EmpireUpdate(benchmark::State& state)
{
    Game game;
    empire* e = addEmpire(1);
    e->attachAI("bench", "Mind", nullptr);
    e->addTrait(L"steady");
    for (int i = 0; i < state.range(0); ++i) {
        ITreaty* treaty = createTreaty(e, addEmpire(2 + i));
        IClause* clause = createClause(L"pact", false);
        treaty->addClause(clause);
        clause->drop();
        assignTreaty(treaty, true);
        treaty->drop();
    }
    for (int i = 0, n = getEmpireCount(); i < n; ++i)
        getEmpire(i)->runJobs();
    for (auto _ : state)
        e->update(0.016f);
    state.counters["treaties"] = double(e->treaties.size());
}
BENCHMARK(BM_EmpireUpdate)->Arg(0)->Arg(8)->Arg(30);

// A plain owned object: the frame step walks no object, so what the objects add is the size of the sets.
class Owned : public generic_object {
public:
    explicit Owned(empire* by) : generic_object(nullptr, nullptr, by, 0) {}
};

// The frame's step for a full game: every listed empire (32 with the special one) owns `objects` objects, has a
// script AI and a ticking trait, and updates once.
void BM_AllEmpiresUpdate(benchmark::State& state)
{
    Game game;
    std::vector<generic_object*> objects;
    while (empire* e = addEmpire(uint8_t(getEmpireCount()))) {
        e->attachAI("bench", "Mind", nullptr);
        e->addTrait(L"steady");
        for (int64_t i = 0; i < state.range(0); ++i) {
            objects.push_back(new Owned(e));
            e->registerObject(objects.back());
        }
    }
    double now = 0;
    for (auto _ : state) {
        now += 0.016;
        setGameTime(now);
        for (int i = 0, n = getEmpireCount(); i < n; ++i)
            getEmpire(i)->update(0.016f);
    }
    state.counters["empires"] = double(getEmpireCount());
    for (generic_object* object : objects)
        killObjectByID(object->getUID(), true);
    setGameTime(0);
}
BENCHMARK(BM_AllEmpiresUpdate)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
