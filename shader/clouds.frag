#version 120

// Cloud puffs: lit by the sun, dark in the light-ray pass so that they hide
// the sun, soft where they meet the scene.
uniform sampler2D dtexture;
uniform sampler2D Ztexture;
uniform vec2 persp;
uniform float scale;
uniform vec2 rozm;
uniform float clouds_col;
uniform float black;
varying vec3 eye;
varying vec2 uv;
varying float size;
varying float top;
varying vec3 glow;
varying float puffDepth;
varying float aloft;

// Distance along the view axis of a window depth, by the projection in use.
float eyeDistance(float d)
{
    return gl_ProjectionMatrix[3][2] / ((d * 2.0 - 1.0) + gl_ProjectionMatrix[2][2]);
}

// Soft where the puff meets the scene behind it, over a good part of its own
// depth (persp.x x scale of its size), so that a puff never ends in a hard
// line across the ground or the sea.
float softness()
{
    float scene = eyeDistance(texture2D(Ztexture, gl_FragCoord.xy / rozm).r);
    return clamp((abs(scene) - abs(puffDepth)) / (size * persp.x * scale), 0.0, 1.0);
}

void main()
{
    vec4 t = texture2D(dtexture, uv);
    vec3 colour = t.rgb * (clouds_col * black * max(top, 0.15)) + glow;
    // A puff the eye is inside thins away instead of greying the whole view.
    float inside = smoothstep(0.3, 1.0, length(eye) / size);
    gl_FragColor = vec4(colour, t.a * softness() * aloft * inside);
}
