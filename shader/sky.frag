#version 120

// Sky dome: clear and overcast skies blended by the cloud amount, the colour
// band of the time of day on top; "con" is the sky's light, 0.9 by day
// falling below 0 as the night comes (0.9 minus the darkness).
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform sampler2D texture3;
uniform float sbc;
uniform float con;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 clear = texture2D(texture0, uv).rgb;
    vec3 overcast = texture2D(texture1, uv).rgb;
    vec3 haze = texture2D(texture2, uv).rgb;
    vec3 band = texture2D(texture3, vec2(uv.y, 0.5)).rgb;
    vec3 sky = mix(clear, overcast, clamp(sbc, 0.0, 1.0));
    sky = mix(sky, haze, (1.0 - uv.y) * 0.3) * (band * 0.5 + 0.5) * gl_Color.rgb;
    sky *= clamp(con + 0.1, 0.0, 1.0);
    gl_FragColor = vec4(clamp(sky, 0.0, 1.0), 1.0);
}
