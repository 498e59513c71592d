#version 120

// Water particles (spray, splashes, smoke): the sprite lit by the sun's
// height, fogged, soft against the scene.
uniform sampler2D dtexture;
uniform float fog2;
uniform sampler2D Ztexture;
uniform vec2 persp;
uniform float scale;
uniform vec2 rozm;
uniform vec3 fogcolors;
uniform float sunpower;
uniform vec3 lpos;
varying vec3 eye;

// Soft edges where the sprite meets the scene behind it.
float softness()
{
    float scene = texture2D(Ztexture, gl_FragCoord.xy / rozm).r;
    float zs = persp.x * persp.y / (persp.y - scene * (persp.y - persp.x));
    float zp = persp.x * persp.y / (persp.y - gl_FragCoord.z * (persp.y - persp.x));
    return clamp((zs - zp) * scale / persp.y * 50.0, 0.0, 1.0);
}

void main()
{
    vec4 t = texture2D(dtexture, gl_TexCoord[0].st) * gl_Color;
    float sunHeight = clamp(normalize(lpos).y, 0.0, 1.0);
    // "sunpower" is (0.9 - darkness) x 0.4, so 0.36 in full daylight: a
    // sprite in the midday sun is as bright as its texture, not grey.
    float daylight = clamp(sunpower / 0.36, 0.0, 1.0);
    vec3 colour = t.rgb * (0.35 + 0.75 * daylight * (0.75 + 0.25 * sunHeight));
    float d = length(eye) * fog2 * 0.00003;
    colour = mix(colour, fogcolors, 1.0 - exp(-d * d));
    gl_FragColor = vec4(colour, t.a * softness());
}
