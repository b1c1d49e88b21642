// The computer player's play, for the minds of "empire_ai": every thought it looks over what its empire holds (an
// empire of very many ships a slice at a time), draws up designs as research opens parts and keeps them current,
// marks the nearest free planet it knows for its colony ships and queues ships at its shipyards (colony ships while
// a free planet is known), gathers its warships into one fleet, calls them home when an enemy comes into its home
// system, goes to war once its patience is spent and sends its fleet against the enemies it knows (or to look for
// them), and asks for peace when the war goes badly. Planets build their structures by the governors' build queues;
// scouts explore and colony ships settle by the standing orders their parts give them.

import int makeResearchedDesigns() from "designs";

// One thought of a mind. `memory` is what the mind keeps between thoughts and saves (see Play).
void think(Empire@ emp, float elapsed, int[]@ memory) {
	Play play(memory, elapsed);
	play.think(emp, Temper(emp.getSetting("Difficulty"), emp.getSetting("Personality")));
	play.store(memory);
}

// How a difficulty (0 to 5) plays, in one of the personalities of "Script Data/empire_defaults.xml": 1 a
// builder (more colony ships, war later), 2 a warlord (bigger fleets, war sooner), 3 an explorer (more scouts);
// 0 and anything else the plain temper.
class Temper {
	int scouts;         // scouts it keeps
	int colonyShips;    // colony ships under way at once
	int strikeSize;     // warships it gathers before it attacks
	int fleetCap;       // warships it keeps at most
	float warAfter;     // game seconds after which it goes to war with every empire it has no peace with
	float peaceLosses;  // share of its warships lost in a war after which it asks for peace

	Temper(float difficulty) {
		setDifficulty(difficulty);
	}

	Temper(float difficulty, float personality) {
		setDifficulty(difficulty);
		int kind = int(personality);
		if (kind == 1) {
			colonyShips += 1;
			warAfter += 180.f;
		} else if (kind == 2) {
			strikeSize += 2;
			fleetCap += 4;
			warAfter *= 0.6f;
		} else if (kind == 3) {
			scouts += 2;
		}
	}

	void setDifficulty(float difficulty) {
		float d = clamp(difficulty, 0.f, 5.f);
		scouts = 2 + int(d);
		colonyShips = 1 + int(d / 2.f);
		strikeSize = max(2, 6 - int(d));
		fleetCap = 6 + 2 * int(d);
		warAfter = 420.f - d * 40.f;
		peaceLosses = 0.4f + d * 0.08f;
	}
}

// What a mind knows of its own empire at one thought: its planets, how many ships it has by what they are for,
// and the ships it looks at in this thought (a slice of them, see Roster).
const int forNothing = 0, forSettling = 1, forScouting = 2, forWar = 3; // what a design's ships are for

// The owned objects a thought looks at, at most: an empire of more is looked over a slice a thought, each thought
// going on where the last one stopped, so that a thought costs about the same however many ships the empire holds.
// Every ordinary game stays far below it and looks at everything every thought.
const uint objectsPerThought = 1000;
// The warships crossing deep space whose fleets a thought looks at, at most.
const uint flightChecks = 25;

// What a mind keeps of its holdings between thoughts (one per empire): where the walk over its objects stopped, the
// planets and ship counts of the last whole walk and of the walk under way, and its fleet's commander.
class Roster {
	Empire@ owner;           // compared by handle only
	float lastThought = -1;
	uint cursor = 0;         // owned objects the next slice passes over before it starts
	bool walked = false;     // a whole walk has ended
	Object@[] planets;       // the last whole walk's, and the walk's under way
	Object@[] planetsNext;
	int scouts = 0, settlers = 0, warships = 0;
	int scoutsNext = 0, settlersNext = 0, warshipsNext = 0;
	uint flagshipID = 0;     // the commander of its fleet (0: none known)
	uint markedID = 0;       // the planet it last marked for its colony ships (0: none)
	uint flightTurn = 0;     // where the next look at the warships in deep space starts

	Roster(Empire@ emp) {
		@owner = emp;
	}

	// The walk under way has ended: its view becomes the one the thoughts use.
	void endWalk() {
		planets = planetsNext;
		planetsNext.resize(0);
		scouts = scoutsNext;
		settlers = settlersNext;
		warships = warshipsNext;
		scoutsNext = settlersNext = warshipsNext = 0;
		walked = true;
		cursor = 0;
	}
}

Roster@[] rosters;

// The empire's roster, a fresh one when its clock went back (a new or loaded game) or it has not thought for a
// long while.
Roster@ rosterOf(Empire@ emp, float elapsed) {
	for (uint i = 0; i < rosters.length(); ++i) {
		Roster@ r = rosters[i];
		if (r.owner !is emp)
			continue;
		if (elapsed < r.lastThought || elapsed > r.lastThought + 60.f) {
			@r = Roster(emp);
			@rosters[i] = r;
		}
		r.lastThought = elapsed;
		return r;
	}
	Roster@ r = Roster(emp);
	r.lastThought = elapsed;
	uint n = rosters.length();
	rosters.resize(n + 1);
	@rosters[n] = r;
	return r;
}

class Holdings {
	Object@[] planets;
	Object@[] yards;       // planets that build ships
	int scouts = 0;
	int settlers = 0;
	int warships = 0;
	HulledObj@[] seen;     // the slice's warships whose fleets this thought looks at: those in systems, and some
	HulledObj@[] flying;   // of the slice's warships crossing deep space (see sortFleets)
	Object@ flagship;      // the commander of its fleet, when it has one
	int fleetSize = 0;     // the fleet's ships, its commander included
	HulledObj@[] loose;    // warships of the slice in no fleet

	// The next slice of the empire's objects, and the view of the last whole walk (or of the first walk so far).
	void gather(Empire@ emp, Roster@ r) {
		walkSlice(emp, r);
		const Object@[]@ known = r.walked ? r.planets : r.planetsNext;
		for (uint i = 0; i < known.length(); ++i) {
			Object@ planet = known[i];
			// Planets lost since they were walked are no longer its.
			if (planet.isValid() && planet.getOwner() is emp)
				push(planets, planet);
		}
		scouts = max(r.scouts, r.scoutsNext);
		settlers = max(r.settlers, r.settlersNext);
		warships = max(r.warships, r.warshipsNext);
	}

	void walkSlice(Empire@ emp, Roster@ r) {
		// The walker holds the empire's object list until it goes, at the end of this function.
		EmpireObjects owned;
		owned.prepare(emp);
		bool more = true;
		for (uint i = 0; i < r.cursor && more; ++i)
			more = owned.nextObject();
		Object@ obj = more ? owned.getObject() : null;
		uint visited = 0;
		// Ships first: an empire holds many more of them than planets (nothing is both).
		for (; obj !is null && visited < objectsPerThought; ++visited) {
			HulledObj@ ship = obj.toHulledObj();
			if (ship !is null)
				sortShip(ship, r);
			else if (obj.toPlanet() !is null)
				push(r.planetsNext, obj);
			@obj = owned.nextObject() ? owned.getObject() : null;
		}
		if (obj is null)
			r.endWalk();
		else
			r.cursor += visited;
	}

	void sortShip(HulledObj@ ship, Roster@ r) {
		const HullLayout@ design = ship.getHull();
		if (design is null)
			return;
		int purpose = purposeOf(design);
		if (purpose == forSettling) {
			++r.settlersNext;
		} else if (purpose == forScouting) {
			++r.scoutsNext;
		} else if (purpose == forWar) {
			++r.warshipsNext;
			Object@ parent = ship.toObject().getParent();
			if (parent !is null && parent.toGalaxy() !is null)
				push(flying, ship);
			else
				push(seen, ship);
		}
	}

	// What ships of a design are for, asked of each design once a gather: an empire has a few designs and may have
	// thousands of ships, and ships of one design tend to come one after another.
	array<const HullLayout@> designsSeen;
	int[] purposesSeen;
	uint lastSeen = 0;

	int purposeOf(const HullLayout@ design) {
		if (lastSeen < designsSeen.length() && designsSeen[lastSeen] is design)
			return purposesSeen[lastSeen];
		for (uint i = 0; i < designsSeen.length(); ++i) {
			if (designsSeen[i] is design) {
				lastSeen = i;
				return purposesSeen[i];
			}
		}
		int purpose = forNothing;
		if (design.hasSystemWithTag("Colonizer"))
			purpose = forSettling;
		else if (design.hasSystemWithTag("Sensors"))
			purpose = forScouting;
		else if (design.hasSystemWithTag("Weapon") && design.getName() != "Fighter")
			purpose = forWar;
		lastSeen = designsSeen.length();
		designsSeen.resize(lastSeen + 1);
		@designsSeen[lastSeen] = design;
		purposesSeen.resize(lastSeen + 1);
		purposesSeen[lastSeen] = purpose;
		return purpose;
	}

	// The fleet's commander, kept from thought to thought while it still commands a fleet of this empire, else the
	// first commander among the slice's warships; the slice's warships that serve in no fleet are loose. Read after
	// the walk: an order list locks its ship's system, which is never taken while the empire's object list is held.
	// One list for them all: it keeps its system's lock from one ship to the next while they share the system, where
	// a list for each ship would take the lock (and wait for the system's tick) again for every one of them.
	void sortFleets(Empire@ emp, Roster@ r) {
		OrderList orders;
		Object@ kept = r.flagshipID == 0 ? null : getObjectByID(r.flagshipID);
		if (kept !is null && kept.isValid() && kept.getOwner() is emp && orders.prepare(kept)
			&& orders.isFleetCommander()) {
			@flagship = kept;
			fleetSize = int(orders.getFleetSize());
		}
		// Deep space is locked by the galaxy's step, which may run the whole frame long: a few of the warships
		// crossing it a thought, in turn, so that the thought seldom waits for it. A loose one that stopped out
		// there is still called in, a thought or a few later.
		uint checks = min(flying.length(), flightChecks);
		for (uint k = 0; k < checks; ++k)
			push(seen, flying[(r.flightTurn + k) % flying.length()]);
		r.flightTurn += flightChecks;
		for (uint i = 0; i < seen.length(); ++i) {
			if (!orders.prepare(seen[i].toObject()))
				continue;
			if (orders.isFleetCommander()) {
				if (flagship is null) {
					@flagship = seen[i].toObject();
					fleetSize = int(orders.getFleetSize());
				}
			} else if (!orders.isInFleet()) {
				push(loose, seen[i]);
			}
		}
		r.flagshipID = flagship is null ? 0 : flagship.uid;
	}
}

// The array type has no append of its own.
void push(Object@[]@ list, Object@ item) {
	uint n = list.length();
	list.resize(n + 1);
	@list[n] = item;
}

void push(HulledObj@[]@ list, HulledObj@ item) {
	uint n = list.length();
	list.resize(n + 1);
	@list[n] = item;
}

Object@ mostBuiltUp(Object@[]@ planets) {
	Object@ best = planets[0];
	for (uint i = 1; i < planets.length(); ++i)
		if (planets[i].toPlanet().getStructureCount() > best.toPlanet().getStructureCount())
			@best = planets[i];
	return best;
}

// One system is one object: the handles are the same exactly when their UIDs are.
bool sameSystem(Object@ a, Object@ b) {
	const System@ here = a.getCurrentSystem();
	return here !is null && here is b.getCurrentSystem();
}

float distance(const vector &in a, const vector &in b) {
	float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
	return sqrt(dx * dx + dy * dy + dz * dz);
}

// A mind's memory as named fields: [0] its home world's UID, [1] 1 while at war and -1 in peace, [2] the ships it
// had lost when the war began, [3] the warships it had then, [4] the game second it last asked for peace, [5] the
// UID of what its fleet is striking at (0: nothing yet).
class Play {
	float elapsed;
	uint homeID = 0;
	int atWarWith = -1;
	int warshipsLost = 0;
	int warshipsAtWar = 0;
	float peaceAskedAt = -1000;
	uint strikeID = 0;

	Play(int[]@ memory, float now) {
		elapsed = now;
		if (memory.length() < 5)
			return;
		homeID = uint(memory[0]);
		atWarWith = memory[1];
		warshipsLost = memory[2];
		warshipsAtWar = memory[3];
		peaceAskedAt = float(memory[4]);
		if (memory.length() > 5)
			strikeID = uint(memory[5]);
	}

	void store(int[]@ memory) {
		memory.resize(6);
		memory[0] = int(homeID);
		memory[1] = atWarWith;
		memory[2] = warshipsLost;
		memory[3] = warshipsAtWar;
		memory[4] = int(peaceAskedAt);
		memory[5] = int(strikeID);
	}

	Roster@ roster;

	void think(Empire@ emp, Temper@ temper) {
		@roster = rosterOf(emp, elapsed);
		Holdings mine;
		mine.gather(emp, roster);
		for (uint i = 0; i < mine.planets.length(); ++i)
			if (mine.planets[i].uid == homeID)
				push(mine.yards, mine.planets[i]);
		if (mine.yards.length() == 0 && mine.planets.length() > 0) {
			// The first thought, or the home world was lost: the most built-up world it holds becomes home.
			Object@ home = mostBuiltUp(mine.planets);
			homeID = home.uid;
			push(mine.yards, home);
		}
		mine.sortFleets(emp, roster);
		keepDesigns(emp);
		markColony(emp, mine);
		build(emp, temper, mine);
		muster(emp, mine);
		wage(emp, temper, mine);
	}

	// New designs as research opens their parts; the ones it has follow the empire's levels.
	void keepDesigns(Empire@ emp) {
		makeResearchedDesigns();
		for (uint i = 0, n = emp.getShipLayoutCnt(); i < n; ++i) {
			const HullLayout@ design = emp.getShipLayout(i);
			if (design !is null && !design.obsolete)
				emp.updateHull(design.getName(), 0.1f);
		}
	}

	// The nearest free planet it can settle is marked for its colony ships: one in the ship's own system is
	// settled first, a marked one elsewhere next. A colony ship that takes a mark claims it, so the next thought
	// marks the next planet.
	void markColony(Empire@ emp, Holdings@ mine) {
		if (mine.yards.length() == 0)
			return;
		Object@ planet = settleable(emp, mine.yards[0]);
		if (planet is null)
			return;
		if (!emp.isColonizing(planet.toPlanet()))
			emp.setColonizing(planet.toPlanet(), true);
		roster.markedID = planet.uid;
	}

	// The planet it marked, while it waits for a colony ship to claim it and nobody holds it: a search would find
	// it again, unless the empire has come to know a nearer one since, which the search after the claim finds.
	Object@ stillMarked(Empire@ emp) {
		Object@ planet = roster.markedID == 0 ? null : getObjectByID(roster.markedID);
		if (planet is null || !planet.isValid() || planet.toPlanet() is null || !emp.isColonizing(planet.toPlanet()))
			return null;
		Empire@ holder = planet.getOwner();
		return holder !is null && holder.isValid() ? null : planet;
	}

	// The nearest free planet it knows, unless an enemy holds ground or ships in its system: settlers sent there
	// would only be killed.
	Object@ settleable(Empire@ emp, Object@ from) {
		// Asked again from the same world within a thought: the galaxy-wide search is made once.
		if (settleFrom !is null && settleFrom is from)
			return settleTarget;
		@settleFrom = from;
		@settleTarget = settleableFrom(emp, from);
		return settleTarget;
	}
	Object@ settleFrom;
	Object@ settleTarget;

	Object@ settleableFrom(Empire@ emp, Object@ from) {
		Object@ planet = stillMarked(emp);
		if (planet is null)
			@planet = nearestFreePlanet(from, emp, 0.f);
		if (planet is null)
			return null;
		System@ there = planet.getCurrentSystem();
		if (there is null)
			return null;
		SysPresence presence;
		emp.getSystemPresence(there, presence);
		return presence.enemies > 0 ? null : planet;
	}

	// A ship in a yard's empty queue (a governor waits for an empty queue before it adds a structure, so ships and
	// structures take turns): scouts first, then settlers while free planets are known, then
	// warships (carriers when it has them, every fourth one).
	void build(Empire@ emp, Temper@ temper, Holdings@ mine) {
		for (uint i = 0; i < mine.yards.length(); ++i) {
			Object@ yard = mine.yards[i];
			if (yard.getConstructionQueueSize() > 0)
				continue;
			const HullLayout@ next = nextDesign(emp, temper, mine, yard);
			if (next !is null)
				yard.makeShip(next);
		}
	}

	const HullLayout@ nextDesign(Empire@ emp, Temper@ temper, Holdings@ mine, Object@ yard) {
		if (mine.scouts < temper.scouts)
			return emp.getShipLayout("Scout");
		if (mine.settlers < temper.colonyShips && settleable(emp, yard) !is null)
			return emp.getShipLayout("Colony Ship");
		if (mine.warships >= temper.fleetCap)
			return null;
		const HullLayout@ carrier = emp.getShipLayout("Carrier");
		if (carrier !is null && mine.warships % 4 == 3)
			return carrier;
		const HullLayout@ warship = emp.getShipLayout("Warship");
		return warship !is null ? warship : emp.getShipLayout("Frigate");
	}

	// The warships as one fleet. Without one, the warships in the home world's system form it once there are two
	// (the system stays locked while they do, so that none of them is ticked half-enlisted); a warship in no fleet
	// joins it once it has reached the fleet's system.
	void muster(Empire@ emp, Holdings@ mine) {
		if (mine.yards.length() == 0)
			return;
		Object@ home = mine.yards[0];
		if (mine.flagship is null) {
			OrderList hold;
			FleetFormer former;
			int gathered = 0;
			for (uint i = 0; i < mine.loose.length(); ++i) {
				Object@ ship = mine.loose[i].toObject();
				if (!sameSystem(ship, home) || (gathered == 0 && !hold.prepare(ship)))
					continue;
				former.add(ship);
				++gathered;
			}
			if (gathered >= 2) {
				former.form();
				emp.addStat("FleetsFormed", 1);
			}
			return;
		}
		// The loose warships that join the fleet leave the list in place.
		const System@ fleetAt = mine.flagship.getCurrentSystem();
		OrderList orders;
		uint kept = 0;
		for (uint i = 0; i < mine.loose.length(); ++i) {
			Object@ ship = mine.loose[i].toObject();
			const System@ here = fleetAt is null ? null : ship.getCurrentSystem();
			if (here !is null && here is fleetAt && orders.prepare(ship) && orders.joinFleet(mine.flagship)) {
				++mine.fleetSize;
			} else {
				@mine.loose[kept] = mine.loose[i];
				++kept;
			}
		}
		mine.loose.resize(kept);
	}

	// War and peace, then the warships: all of them to a world under attack; the fleet out against the enemy once
	// it is strong enough, else back at the home world; the warships in no fleet join the fleet wherever it is.
	void wage(Empire@ emp, Temper@ temper, Holdings@ mine) {
		chooseWar(emp, temper, mine.warships);
		if (mine.yards.length() == 0)
			return;
		Object@ home = mine.yards[0];
		Object@ threat = intruder(emp, mine);
		Object@ goal = threat;
		if (goal is null && atWarWith >= 0 && mine.flagship !is null && mine.fleetSize >= temper.strikeSize)
			@goal = strike(emp, mine.flagship, mine.fleetSize * 4 >= temper.fleetCap * 3);
		if (goal is null)
			@goal = home;
		if (mine.flagship !is null)
			sendTo(mine.flagship, goal.getPosition());
		if (mine.loose.length() == 0)
			return;
		Object@ rally = threat !is null ? threat : (mine.flagship !is null ? mine.flagship : home);
		vector there = rally.getPosition();
		for (uint i = 0; i < mine.loose.length(); ++i)
			sendTo(mine.loose[i].toObject(), there);
	}

	void sendTo(Object@ ship, const vector &in goal) {
		if (distance(ship.getPosition(), goal) > 200.f)
			ship.setDestination(goal);
	}

	// The fleet keeps its target while it is worth striking, so that it does not turn back and forth between
	// targets that lie at much the same distance as it flies; enemy warships close by come first all the same.
	Object@ strike(Empire@ emp, Object@ lead, bool strong) {
		Object@ close = nearestEnemyShip(lead, emp, 3000.f, true);
		if (close !is null)
			return close;
		Object@ kept = strikeID == 0 ? null : getObjectByID(strikeID);
		if (kept !is null && stillWorthStriking(emp, kept))
			return kept;
		Object@ target = strikeTarget(emp, lead, strong);
		strikeID = target is null ? 0 : target.uid;
		return target;
	}

	// An enemy's planet or ship, or a system it has not explored yet.
	bool stillWorthStriking(Empire@ emp, Object@ target) {
		System@ place = target.toSystem();
		if (place !is null)
			return !place.hasExplored(emp);
		Empire@ holder = target.getOwner();
		return holder !is null && holder.isValid() && emp.isEnemy(holder);
	}

	// The nearest enemy warship it knows of: beating the enemy's fleet leaves its worlds open. Without one, a strong
	// fleet goes for the enemy's most built-up world, where its yards and defences are, a weaker one for the nearest
	// enemy world it knows; else any enemy ship it knows of, to learn where its enemies live.
	Object@ strikeTarget(Empire@ emp, Object@ lead, bool strong) {
		Object@ target = nearestEnemyShip(lead, emp, 0.f, true);
		if (target is null)
			@target = strong ? strongestEnemyPlanet(lead, emp) : nearestEnemyPlanet(lead, emp, 0.f);
		if (target is null)
			@target = nearestEnemyShip(lead, emp, 0.f, false);
		if (target is null)
			@target = searchTarget(emp, lead);
		return target;
	}

	// No enemy it knows of: the fleet looks for one in the nearest system its empire has not explored (a fleet that
	// arrives explores it), else in a system the clock picks, so that empires at war that have never met still find
	// each other.
	Object@ searchTarget(Empire@ emp, Object@ lead) {
		Object@ best = null;
		float bestDistance = 0;
		uint count = getSystemCount();
		for (uint i = 0; i < count; ++i) {
			System@ sys = getSystem(i);
			if (sys is null || sys.hasExplored(emp))
				continue;
			Object@ place = sys.toObject();
			float d = distance(place.getPosition(), lead.getPosition());
			if (best is null || d < bestDistance) {
				@best = place;
				bestDistance = d;
			}
		}
		if (best is null && count > 0) {
			System@ roam = getSystem(uint(elapsed / 120.f) % count);
			if (roam !is null)
				@best = roam.toObject();
		}
		return best;
	}

	// An enemy ship of any kind in the home system, or a home world under attack.
	Object@ intruder(Empire@ emp, Holdings@ mine) {
		Object@ attacked = underAttack(mine);
		if (attacked !is null || mine.yards.length() == 0)
			return attacked;
		// The system's record of who is present tells at once whether an enemy is there at all; the galaxy is
		// searched only when one is.
		System@ home = mine.yards[0].getCurrentSystem();
		if (home !is null) {
			SysPresence presence;
			emp.getSystemPresence(home, presence);
			if (presence.enemies <= 0)
				return null;
		}
		return nearestEnemyShip(mine.yards[0], emp, 2500.f, false);
	}

	Object@ underAttack(Holdings@ mine) {
		for (uint i = 0; i < mine.planets.length(); ++i)
			if (mine.planets[i].isUnderAttack())
				return mine.planets[i];
		return null;
	}

	// Once its patience is spent it is at war with every empire it has no peace with; when the war has cost it too
	// many ships it asks each enemy for peace.
	void chooseWar(Empire@ emp, Temper@ temper, int warships) {
		if (elapsed < temper.warAfter)
			return;
		int lostNow = int(emp.getStat("ShipsLost"));
		bool fighting = false;
		for (uint i = 0, n = getEmpireCount(); i < n; ++i) {
			Empire@ other = getEmpire(i);
			if (other is null || !other.isValid() || other is emp || emp.isAllied(other) || sameTeam(emp, other))
				continue;
			if (!emp.isEnemy(other) && !emp.hasTreatyTag(other, "peace")) {
				emp.setEnemy(other, true);
				print(emp.getName() + " goes to war with " + other.getName());
			}
			fighting = fighting || emp.isEnemy(other);
		}
		if (fighting && atWarWith < 0) {
			atWarWith = 1;
			warshipsLost = lostNow;
			warshipsAtWar = warships;
		} else if (!fighting) {
			atWarWith = -1;
		}
		if (fighting && lostNow - warshipsLost > int(float(max(warshipsAtWar, 2)) * temper.peaceLosses))
			askForPeace(emp);
	}

	void askForPeace(Empire@ emp) {
		if (elapsed - peaceAskedAt < 120.f)
			return;
		peaceAskedAt = elapsed;
		for (uint i = 0, n = getEmpireCount(); i < n; ++i) {
			Empire@ other = getEmpire(i);
			if (other !is null && other.isValid() && other !is emp && emp.isEnemy(other) && emp.hasMet(other))
				offerPeace(emp, other);
		}
	}

	void offerPeace(Empire@ emp, Empire@ enemy) {
		TreatyFactory@ offer = TreatyFactory();
		offer.prepare(emp, enemy);
		Treaty@ treaty = offer.get_treaty();
		if (treaty !is null) {
			treaty.addClause("peace", false);
			if (offer.propose())
				print(emp.getName() + " asks " + enemy.getName() + " for peace");
		}
		offer.clear();
	}

}

// Empires of one lobby team (the "Team" statistic, 0 for none) never go to war with each other.
bool sameTeam(Empire@ emp, Empire@ other) {
	double team = emp.getStat("Team");
	return team > 0 && team == other.getStat("Team");
}
