// The message log: the played empire's newest messages in their colours and with their links, in a panel at the
// bottom left of the screen. The links of those messages name the hooks registered here; object links need none.

const uint shownMessages = 12;
const int logWidth = 440;
const int logHeight = 150;
const float refreshSeconds = 0.25f;

GuiPanel@ logPanel;
GuiExtText@ logText;
uint seenCount = 0;
string seenNewest;
float sinceRefresh = refreshSeconds;

void init() {
	hookLink("emp", "onEmpireLink");
	hookLink("qv-ss", "onSubSystemLink");
	@logPanel = GuiPanel(recti(pos2di(8, getScreenHeight() - logHeight - 8), dim2di(logWidth, logHeight)), true,
		SBM_Auto, SBM_Invisible, null);
	@logText = GuiExtText(recti(pos2di(4, 2), dim2di(logWidth - 24, 16)), logPanel);
	logText.setShadow(Color(0xa0000000));
}

void tick(float seconds) {
	sinceRefresh += seconds;
	if (sinceRefresh < refreshSeconds)
		return;
	sinceRefresh = 0;
	refreshLog();
}

// The text is laid out again only when a message came: the count, or the newest text when the log is full.
void refreshLog() {
	Empire@ emp = getPlayerEmpire();
	if (emp is null || logText is null)
		return;
	EmpireMessages walk;
	walk.prepare(emp);
	uint count = walk.getCount();
	if (count == 0)
		return;
	string newest = walk.getMsg();
	if (count == seenCount && newest == seenNewest)
		return;
	seenCount = count;
	seenNewest = newest;
	// Newest last; a reset ends each message, so that a colour or link left open stays in its own line.
	string text = newest;
	for (uint lines = 1; lines < shownMessages && walk.nextMsg(); ++lines)
		text = walk.getMsg() + "#r#\n" + text;
	logText.setText(text);
	logPanel.fitChildren();
	logPanel.setScrollPos(pos2di(0, logPanel.getScrollBounds().height));
}

// "#link:h:emp:<id>#": an empire met or named in a message.
void onEmpireLink(string@ id) {
	if (id is null)
		return;
	const Empire@ emp = getEmpireByID(s_to_i(id));
	if (emp is null)
		print("Message log: no empire " + id);
	else
		print("Message log: empire " + id + " " + emp.getName());
}

// "#link:h:qv-ss:<id>#": a subsystem or structure that research unlocked.
void onSubSystemLink(string@ id) {
	if (id !is null)
		print("Message log: subsystem " + id);
}
