// The script arrays have no append or search of their own.
void pushText(string[]& list, const string &in text) {
	uint at = list.length();
	list.resize(at + 1);
	list[at] = text;
}

int findText(const string[]& list, const string &in text) {
	for (uint i = 0; i < list.length(); ++i)
		if (list[i] == text)
			return int(i);
	return -1;
}
