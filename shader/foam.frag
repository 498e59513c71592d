#version 120

// Surf: foam bands running up the shore with the timer, broken by noise.
uniform sampler2D colorMap;
uniform sampler2D noiseMap;
uniform float timer;
uniform float sunpower;
uniform float modyf;
uniform float texscale;
uniform float tersize;
uniform float pole_scale;
uniform vec3 fogcolors;
uniform float fogscale;
// The other lit programs get fog2 = 12 at load; the surf is given none, so it
// takes the same value as a constant and fogs like the ground around it.
const float fog2 = 12.0;
varying vec3 world;
varying vec3 eye;
varying float stripEnd;

// Exponential-squared fog over the distance to the eye.
float fogAmount(float dist)
{
    float d = dist * fogscale * fog2 * 0.0001;
    return 1.0 - exp(-d * d);
}

void main()
{
    // The strips lie on the ground: its depth under the sea says how far out
    // from the water line this point is. Surf only in the first few metres.
    float depth = -world.y;
    float shore = clamp(depth / 4.0, 0.0, 1.0);
    vec2 cell = world.xz * pole_scale * tersize;
    float wave = fract(depth / 3.0 + timer * 0.5);
    float band = smoothstep(0.0, 0.2, wave) * (1.0 - smoothstep(0.4, 1.0, wave));
    float noise = texture2D(noiseMap, cell * 40.0 + vec2(timer * 0.01, 0.0)).r;
    vec4 foam = texture2D(colorMap, world.xz * texscale * 20.0 + vec2(0.0, timer * 0.003));
    float alpha = clamp(band * foam.a * (noise * 1.5 - 0.2), 0.0, 1.0) * (1.0 - shore);
    alpha *= smoothstep(-0.5, 0.2, depth) * (1.0 - clamp(stripEnd, 0.0, 1.0));
    vec3 colour = foam.rgb * (0.4 * modyf + 0.25 * sunpower);
    colour = mix(colour, fogcolors, fogAmount(length(eye)));
    gl_FragColor = vec4(colour, alpha);
}
