#pragma once

// The script the tests of the scene, router, time, text and image-layer commands stage on the
// stand-in scenes and pictures (the data set's own script is the short sample): the stage
// through its camera, the prop on the emitter, the title and colour layers, a text line, a
// texture reload, "end" at 172 s; the projection stays at its 45 degrees. 0xA7 ends a line
// of a drawText text, "_" stands for a blank.
inline const char* stagingScript()
{
    return "# The staging script: two scenes and two image layers against the music.\n"
           "# Loader words first (immediate), then the commands in ascending start times.\n"
           "= deutsch ( &title_en &title_de )\n"
           "= seed ( 7 )\n"
           "= loadScene ( 0 , &fxStage )\n"
           "= loadScene ( 1 , &fxProp )\n"
           "= loadImages ( 0 , &title_en , &checker )\n"
           "= loadImages ( 1 , &solidRed , &solidGreen )\n"
           "= setNextMarker ( 0.0 )\n"
           "= setNextMarker ( 16.0 )\n"
           "= setNextMarker ( 32.0 )\n"
           "# Router 1 is the stage's camera throughout; both scenes are seen through it.\n"
           "0.0 172.0 setMatrixFromSceneCamera ( 1 , 0 , &Camera01 )\n"
           "0.0 32.0 displayScene ( 0 )\n"
           "0.0 32.0 setCamera ( 0 , 1 )\n"
           "0.0 8.0 ISetEnabled ( 0 )\n"
           "0.0 4.0 IAnimateTransparency ( 0 , 0.0 , 1.0 )\n"
           "0.0 8.0 IAnimatePosition ( 0 , 0.05 , 0.05 , 0.45 , 0.05 )\n"
           "0.0 8.0 IAnimateSize ( 0 , 0.5 , 0.25 , 0.5 , 0.25 )\n"
           "0.0 8.0 ISetInFront ( 0 )\n"
           "0.0 8.0 drawText ( &STAGE_ONE\xA7LAYERS_AND_CAMERA )\n"
           "4.0 4.0 faderTo ( 11 , 0.0 , 1.0 )\n"
           "8.0 8.0 ISetImageNr ( 0 , 1 )\n"
           "8.0 8.0 animateCameraFov ( 0 , 40 , 70 )\n"
           "12.0 0.0 reloadTexture ( 0 , &solidRed , &solidGreen )\n"
           "12.0 4.0 animateTimeStretch ( 0 , 0 , 3 , 0.1 , 0.3 )\n"
           "# The prop rides on the stage's bobbing emitter through router 2.\n"
           "16.0 16.0 displayScene ( 1 )\n"
           "16.0 16.0 setCamera ( 1 , 1 )\n"
           "16.0 16.0 setMatrixFromScene ( 2 , 0 , &Emitter01 )\n"
           "16.0 16.0 setDisplayMatrix ( 1 , 2 )\n"
           "16.0 8.0 ISetEnabled ( 1 )\n"
           "16.0 8.0 ISetInFront ( 1 )\n"
           "16.0 8.0 IAnimatePosition ( 1 , 0.7 , 0.7 , 0.7 , 0.7 )\n"
           "16.0 8.0 IAnimateSize ( 1 , 0.2 , 0.2 , 0.25 , 0.25 )\n"
           "16.0 8.0 ISetRGB ( 1 , 1.0 , 0.6 , 0.2 )\n"
           "16.0 8.0 IAnimateTransparency ( 1 , 1.0 , 0.4 )\n"
           "20.0 4.0 ISetImageNr ( 1 , 1 )\n"
           "24.0 8.0 enableGlow ( 0 )\n"
           "24.0 8.0 setParticleEmitter ( 0 , &Emitter01 )\n"
           "28.0 4.0 animateLightIntensity ( 1 , &Omni01 , 1.0 , 0.2 )\n"
           "32.0 140.0 displayScene ( 0 )\n"
           "32.0 140.0 setCamera ( 0 , 1 )\n"
           "172.0 0.0 end ( )\n";
}
