// The hooks of the treaty clauses in "Game Data/treaties.xml". Each gets the clause and the two empires it binds
// (the proposer first, unless the clause is reversed).

// Peace: the war between the two ends when the treaty comes into force, and stays ended while it holds.
ClauseState beginPeace(Clause@ clause, Empire@ a, Empire@ b) {
	a.setEnemy(b, false);
	return CS_NOCHANGE;
}

ClauseState keepPeace(Clause@ clause, Empire@ a, Empire@ b, double time) {
	return CS_NOCHANGE;
}

ClauseState endPeace(Clause@ clause, Empire@ a, Empire@ b) {
	return CS_NOCHANGE;
}

// Trade: an open market between two empires at peace. Signing it ends a war as peace would.
ClauseState beginTrade(Clause@ clause, Empire@ a, Empire@ b) {
	a.setEnemy(b, false);
	return CS_NOCHANGE;
}

ClauseState tickTrade(Clause@ clause, Empire@ a, Empire@ b, double time) {
	return CS_NOCHANGE;
}
