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
// Runs the scene's animators and places every node for the timer's present time, as drawing the scene would.
void animateMenuScene();
// Draws the starfield and then the scene (which animates it first); between the begin and the end of a scene.
void drawMenuScene();
// How far in pixels the scene's moving pieces (station, planet, atmosphere, the sun and its light) have moved on
// screen since `noteMenuSceneDrawn`, for the places of the last `animateMenuScene` or draw.
float menuScenePixelsMoved();
// Takes the scene as it was just drawn as the one the screen shows.
void noteMenuSceneDrawn();
// Removes every node of the scene and the camera.
void removeMenuScene();
