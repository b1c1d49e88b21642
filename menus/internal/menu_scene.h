// The 3D scene behind the main menu: station, planet with atmosphere, a sun circling it, the starfield.
#pragma once

// Registers the scene's textures (one of four planets, chosen by `random`) and the station model. With mip-maps
// off, during the menu's texture loading.
void loadMenuSceneResources(int random);
// Builds the nodes (after the menu's GUI elements).
void buildMenuScene();
// The sun's angle in degrees for a game time in milliseconds: one turn every 450 seconds.
float menuSunAngle(unsigned timeMs);
// Turns the sun to the timer's game time.
void turnMenuSun();
// Draws the starfield; between the begin of the scene and the scene manager's draw.
void drawMenuBackdrop();
// Removes every node of the scene and the camera.
void removeMenuScene();
