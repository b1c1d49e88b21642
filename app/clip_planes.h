// The clip planes of the galaxy pass of the frame.
#pragma once

// The far plane's distance over the near plane's ("zplane"); above 2. Main thread.
extern float clipPlaneRatio;
