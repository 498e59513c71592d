#version 120

// The water grid near the eye: as the sea surface, plus foam where the water
// meets the ground behind it (from the scene depth) and on wave crests.
uniform sampler2D water_normalmap, water_reflection, water_refraction, water_dudvmap, water_nmap, water_2;
uniform sampler2D water_stains, stain_tex, float_tex, mud_tex;
uniform vec4 waterDepth;
uniform vec4 viewpos;
uniform vec4 lightpos;
uniform vec3 specularcolor;
uniform float specularpower;
uniform float time;
uniform float time2;
uniform float modyf;
varying vec3 world;
varying vec4 proj;
varying vec3 eye;
uniform sampler2D water_foam, water_foamnrm, ztexture;
uniform vec2 persp;
uniform vec2 rozm;
uniform float scale;
// Distance along the view axis of a window depth, by the projection in use.
float eyeDistance(float d)
{
    return gl_ProjectionMatrix[3][2] / ((d * 2.0 - 1.0) + gl_ProjectionMatrix[2][2]);
}
void main()
{

    // Two wave normal maps scrolling against each other, bent by the du/dv map.
    vec2 uv = world.xz * 0.004;
    vec2 dudv = (texture2D(water_dudvmap, uv * 2.0 + vec2(time, time * 0.6)).rg * 2.0 - 1.0) * 0.02;
    vec3 n1 = texture2D(water_normalmap, uv + dudv + vec2(time, 0.0)).rgb * 2.0 - 1.0;
    vec3 n2 = texture2D(water_nmap, uv * 1.7 - vec2(time2, time2 * 0.5)).rgb * 2.0 - 1.0;
    vec3 n3 = texture2D(water_2, uv * 0.23 + vec2(time2 * 0.3, time * 0.2)).rgb * 2.0 - 1.0;
    vec3 n = normalize((n1 + n2 + n3 * 0.5).xzy * vec3(1.0, 3.0, 1.0));

    // Reflection and refraction from the projected position, displaced by the waves.
    vec2 screen = proj.xy / proj.w * 0.5 + 0.5;
    vec2 wobble = n.xz * 0.03;
    vec3 reflection = texture2D(water_reflection, vec2(screen.x, screen.y) + wobble).rgb;
    vec3 refraction = texture2D(water_refraction, screen + wobble * 0.5).rgb;
    vec3 toEye = viewpos.xyz - world;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 0.001);
    // Whole powers by products: pow is a logarithm and an exponential a pixel.
    float facing = 1.0 - max(dot(v, n), 0.0);
    float fresnel = clamp(facing * facing * facing * 0.9 + 0.1, 0.0, 1.0);
    vec3 deep = mix(refraction, waterDepth.rgb * 0.35, waterDepth.a);
    vec3 colour = mix(deep, reflection, fresnel) * modyf;

    // Sun glitter.
    vec3 l = normalize(lightpos.xyz - world);
    // The 200th power as the 128th, 64th and 8th, by squaring.
    float g1 = max(dot(reflect(-l, n), v), 0.0);
    float g2 = g1 * g1, g4 = g2 * g2, g8 = g4 * g4, g16 = g8 * g8, g32 = g16 * g16, g64 = g32 * g32;
    float glitter = g64 * g64 * g64 * g8 * specularpower * 4.0;
    colour += specularcolor * glitter;

    // Oil, floating debris and mud where the stain map marks them.
    vec4 stains = texture2D(water_stains, world.xz * 0.0001);
    colour = mix(colour, texture2D(stain_tex, uv * 8.0 + wobble).rgb * modyf, stains.r * 0.6);
    vec4 floating = texture2D(float_tex, uv * 6.0 + dudv);
    colour = mix(colour, floating.rgb * modyf, floating.a * stains.g);
    colour = mix(colour, texture2D(mud_tex, uv * 3.0).rgb * modyf, stains.b * 0.7);

    // Shore foam: the thinner the water over the ground behind it, the more
    // foam. The sea's own plane lies 2 m down and the waves move the grid by
    // a metre or so, so only the first 0.2 to 0.6 m foam (persp.x x scale x 8
    // a metre), and never as a white sheet.
    float ground = eyeDistance(texture2D(ztexture, gl_FragCoord.xy / rozm).r);
    float surface = eyeDistance(gl_FragCoord.z);
    float thickness = max(abs(ground) - abs(surface), 0.0) * max(v.y, 0.05);
    float crest = smoothstep(0.4, 1.5, world.y);
    float foamAmount = clamp(1.0 - (thickness - 0.2) * persp.x * scale * 8.0, 0.0, 1.0) * 0.6 + crest * 0.5;
    vec3 foamN = texture2D(water_foamnrm, uv * 10.0).xzy * 2.0 - 1.0;
    vec3 foam = texture2D(water_foam, uv * 10.0 + foamN.xz * 0.02 + vec2(time2)).rgb * modyf;
    foamAmount = clamp(foamAmount, 0.0, 1.0) * 0.8;
    colour = mix(colour, foam, foamAmount);
    // Over the shallows the grid lets the ground through as the ground
    // program fades it into the far plane (2 m down) over the first 1.2 m of
    // water, so that the grid and the plane show the same sea where they meet.
    float sea = smoothstep(0.0, 1.2, thickness);
    // Towards its edges (about 160 m out from the eye) the grid fades into
    // the plane under it, surf and all.
    vec2 fromEye = abs(world.xz - viewpos.xz);
    float inside = 1.0 - smoothstep(90.0, 145.0, max(fromEye.x, fromEye.y));
    gl_FragColor = vec4(colour, max(sea, foamAmount) * inside);
}
