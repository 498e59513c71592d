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
uniform float top_cloud_light;
varying vec3 eye;
varying vec2 uv;
varying float size;
varying float top;
varying vec3 glow;
varying float puffDepth;
varying float aloft;
varying vec2 across;
varying vec3 sunEye;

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
    // A puff is round: its face towards the sun is bright, the far side
    // darker, as on a ball; the shade from above keeps only part of its depth
    // so that a puff in daylight reads white above and pale grey below.
    vec3 ball = vec3(across, sqrt(max(0.0, 1.0 - dot(across, across))));
    float sunSide = 0.9 + 0.22 * dot(ball, normalize(sunEye));
    float body = max(mix(top, top_cloud_light, 0.6), 0.15);
    vec3 colour = t.rgb * (clouds_col * black * body * sunSide) + glow;
    // A puff the eye comes near, or is inside, thins away instead of
    // standing as a grey wall across the whole view.
    float inside = smoothstep(0.6, 1.6, length(eye) / size);
    gl_FragColor = vec4(colour, t.a * softness() * aloft * inside);
}
