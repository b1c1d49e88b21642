// A window module whose start raises: the player is told where, and the other modules go on.
GuiElement@ missing;

void init() {
	missing.setVisible(true);
}
