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
uniform vec3 sunpos;
uniform float dist_sun_cloud;
uniform float y_cloud_shadow;
uniform float top_cloud_light;
varying vec3 world;
varying vec3 eye;
varying vec2 uv;
varying float heightInPuff;
varying float size;
varying float base;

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
    float puff = eyeDistance(gl_FragCoord.z);
    return clamp((abs(scene) - abs(puff)) / (size * persp.x * scale), 0.0, 1.0);
}

// A puff is lit from the sun's side and from above, shaded underneath, and
// glows where it stands in front of the sun.
vec3 puffLight(vec3 tex, float heightInPuff)
{
    vec3 toSun = normalize(sunpos - world);
    vec3 toEye = normalize(-eye);
    float behind = max(dot(normalize(gl_ModelViewMatrixInverse[2].xyz) * -1.0, toSun), 0.0);
    float silver = pow(behind, 8.0) * (1.0 - dist_sun_cloud);
    float top = mix(y_cloud_shadow, 1.0, clamp(heightInPuff, 0.0, 1.0)) * top_cloud_light;
    return tex * clouds_col * max(top, 0.15) + vec3(1.0, 0.95, 0.8) * silver * clouds_col;
}

void main()
{
    vec4 t = texture2D(dtexture, uv);
    vec3 colour = puffLight(t.rgb, heightInPuff) * black;
    // Clouds belong in the sky: puffs whose middle sits low over the island
    // fade out (they stood as grey curtains on the coast), and a puff the eye
    // is inside thins away instead of greying the whole view.
    float aloft = smoothstep(200.0, 700.0, base);
    float inside = smoothstep(0.3, 1.0, length(eye) / size);
    gl_FragColor = vec4(colour, t.a * softness() * aloft * inside);
}
