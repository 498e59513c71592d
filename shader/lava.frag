#version 120

// Lava: two crust layers sliding over a glowing flow; the glow ignores the
// darkness of the day, the crust does not.
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform sampler2D Texture3;
uniform float time;
uniform float modyf;
uniform vec3 fogcolors;
uniform float fogscale;
uniform float fog2;
varying vec3 world;
varying vec3 eye;

// Exponential-squared fog over the distance to the eye.
float fogAmount(float dist)
{
    float d = dist * fogscale * fog2 * 0.0001;
    return 1.0 - exp(-d * d);
}

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 flow = texture2D(Texture2, uv * 2.0 + vec2(time * 0.01, time * 0.004)).rgb;
    vec4 crust = texture2D(Texture1, uv * 3.0 - vec2(time * 0.002, 0.0));
    float heat = texture2D(Texture3, uv * 0.7 + vec2(0.0, time * 0.003)).r;
    float pulse = 0.8 + 0.2 * sin(time * 2.0 + world.x * 0.05);
    vec3 glow = flow * vec3(1.6, 0.7, 0.2) * (heat * pulse + 0.3);
    vec3 colour = mix(glow, crust.rgb * modyf, crust.a * 0.8);
    colour = mix(colour, fogcolors, fogAmount(length(eye)) * 0.7);
    gl_FragColor = vec4(colour, 1.0);
}
