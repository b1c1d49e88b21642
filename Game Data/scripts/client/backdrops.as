// Window backgrounds in the skin's looks, with a plain element where the skin lacks the look (or no skin is
// loaded), so that the windows work the same either way.

GuiElement@ makeBackdrop(const string &in look, const recti &in place, GuiElement@ parent) {
	const Skinnable@ skin = getSkinnable(look);
	if (skin !is null) {
		GuiSkinnable@ backdrop = GuiSkinnable(skin, place, parent);
		if (backdrop !is null)
			return backdrop;
	}
	return GuiStaticText(place, null, false, false, true, parent);
}

// A frame that the player drags by its title bar.
GuiElement@ makeDialog(const recti &in place) {
	const Skinnable@ skin = getSkinnable("TitledDialog");
	if (skin !is null) {
		GuiDraggable@ frame = GuiDraggable(skin, place, true, null);
		if (frame !is null)
			return frame;
	}
	return GuiDraggable(place, true, null);
}
