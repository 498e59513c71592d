#version 120

// Sky dome: clear and overcast skies blended by the cloud amount, the colour
// band of the time of day on top; "con" is the sky's light, 0.9 by day
// falling below 0 as the night comes (0.9 minus the darkness).
// (The haze and the band come from the dome's corners: sky.vert.)
// TOP_LEVEL: built for views in which every pixel of the dome magnifies the
// two skies (bounded on the processor from the projection, see sky_dome.cpp):
// there the filter reads the top level anyway, so it is read by an explicit
// level, without the derivatives and the level choice.
#ifdef TOP_LEVEL
#extension GL_ARB_shader_texture_lod : require
#define SKY(t, uv) texture2DLod(t, uv, 0.0)
#else
#define SKY(t, uv) texture2D(t, uv)
#endif
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform float sbc;
uniform float con;
varying vec3 haze;
varying vec3 band;
varying vec3 edgeHaze;
varying vec3 edgeBand;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    // CLEAR_SKY, OVERCAST_SKY: built for a cloud amount of 0 or 1, where
    // the other sky is mixed in at weight zero.
#if defined(CLEAR_SKY)
    vec3 sky = SKY(texture0, uv).rgb;
#elif defined(OVERCAST_SKY)
    vec3 sky = SKY(texture1, uv).rgb;
#else
    vec3 clear = SKY(texture0, uv).rgb;
    vec3 overcast = SKY(texture1, uv).rgb;
    vec3 sky = mix(clear, overcast, clamp(sbc, 0.0, 1.0));
#endif
    bool below = uv.y <= 0.0;
    vec3 h = below ? edgeHaze : haze;
    vec3 b = below ? edgeBand : band;
    sky = mix(sky, h, (1.0 - uv.y) * 0.3) * (b * 0.5 + 0.5) * gl_Color.rgb;
    sky *= clamp(con + 0.1, 0.0, 1.0);
    gl_FragColor = vec4(clamp(sky, 0.0, 1.0), 1.0);
}
